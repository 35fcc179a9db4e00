#pragma once

class QNetworkAccessManager;
class QObject;

// The chat's network threads. Requests to the chat server live on one, so that a request
// blocking the main thread never keeps a ping from being answered; the live channel's socket
// lives on the other, which stops reading while too many of its frames wait for the main thread
// (the requests' thread never waits for the main thread). Started on first use, stopped when the
// application object goes.
namespace FilReseauChat {
// An object living on the requests' thread: queue work on it with QMetaObject::invokeMethod.
QObject* contexte();
// An object living on the live channel's thread.
QObject* contexteDirect();
// The requests' thread's one access manager; call only on that thread.
QNetworkAccessManager* reseau();
// True once the threads were stopped at exit (their objects are gone).
bool arrete();
// True from the start of that stop: whatever waits on these threads must give up.
bool enArret();
} // namespace FilReseauChat

#pragma once

class QNetworkAccessManager;
class QObject;

// The chat's network thread. Requests to the chat server and the live channel's socket live
// there, so that a request blocking the main thread never keeps a ping from being answered and
// the frames that arrive meanwhile wait, in order, for the main thread. Started on first use,
// stopped when the application object goes.
namespace FilReseauChat {
// An object living on the network thread: queue work on it with QMetaObject::invokeMethod.
QObject* contexte();
// The thread's one access manager; call only on the network thread.
QNetworkAccessManager* reseau();
// True once the thread was stopped at exit (its objects are gone).
bool arrete();
} // namespace FilReseauChat

#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

// Runs `fonction` on the main thread, later, without waiting for it: how answers computed on a
// worker thread come back to the windows.
template <class Fonction> void surFilPrincipal(Fonction&& fonction) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Fonction>(fonction), Qt::QueuedConnection);
}

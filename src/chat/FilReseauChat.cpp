#include "chat/FilReseauChat.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QThread>

namespace {
QMutex g_verrou;
QThread* g_fil = nullptr;
QObject* g_contexte = nullptr;
QNetworkAccessManager* g_reseau = nullptr;
bool g_arrete = false;

void arreter() {
    QMutexLocker verrou(&g_verrou);
    if (!g_fil)
        return;
    QObject* contexte = g_contexte;
    // The sockets and replies are children of the context: they go on their own thread.
    QMetaObject::invokeMethod(
        contexte,
        [contexte] {
            qDeleteAll(contexte->children());
            g_reseau = nullptr;
        },
        Qt::BlockingQueuedConnection);
    g_fil->quit();
    g_fil->wait();
    delete g_contexte;
    delete g_fil;
    g_contexte = nullptr;
    g_fil = nullptr;
    g_arrete = true;
}
} // namespace

namespace FilReseauChat {

QObject* contexte() {
    QMutexLocker verrou(&g_verrou);
    if (!g_fil) {
        g_fil = new QThread;
        g_fil->setObjectName(QStringLiteral("reseau-chat"));
        g_contexte = new QObject;
        g_contexte->moveToThread(g_fil);
        g_fil->start();
        qAddPostRoutine(arreter);
    }
    return g_contexte;
}

bool arrete() {
    QMutexLocker verrou(&g_verrou);
    return g_arrete;
}

QNetworkAccessManager* reseau() {
    Q_ASSERT(QThread::currentThread() == g_fil);
    if (!g_reseau) {
        g_reseau = new QNetworkAccessManager(g_contexte);
    }
    return g_reseau;
}

} // namespace FilReseauChat

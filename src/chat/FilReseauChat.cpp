/*
 * Starts two worker threads on demand, each paired with a context object moved onto it, and stops
 * both from a Qt post routine that runs when the application object is destroyed. One mutex guards
 * starting and stopping, while the access manager is created and used on the requests' thread and
 * so takes no lock.
 */
#include "chat/FilReseauChat.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QThread>

#include <atomic>

namespace {
QMutex g_verrou;
struct Fil {
    QThread* fil = nullptr;
    QObject* contexte = nullptr;
};
Fil g_requetes;
Fil g_direct;
QNetworkAccessManager* g_reseau = nullptr;
bool g_arrete = false;
std::atomic<bool> g_enArret{false};

void arreterFil(Fil& fil) {
    if (!fil.fil)
        return;
    QObject* contexte = fil.contexte;
    // The sockets and replies are children of the context: they go on their own thread.
    QMetaObject::invokeMethod(
        contexte,
        [contexte] {
            qDeleteAll(contexte->children());
            if (QThread::currentThread() == g_requetes.fil)
                g_reseau = nullptr;
        },
        Qt::BlockingQueuedConnection);
    fil.fil->quit();
    fil.fil->wait();
    delete fil.contexte;
    delete fil.fil;
    fil = {};
}

void arreter() {
    // Raised before the lock and the blocking stops, so that work still running on the threads can
    // see it and give up meanwhile.
    g_enArret = true;
    QMutexLocker verrou(&g_verrou);
    arreterFil(g_direct);
    arreterFil(g_requetes);
    g_arrete = true;
}

QObject* demarrer(Fil& fil, const QString& nom) {
    QMutexLocker verrou(&g_verrou);
    if (!fil.fil) {
        // Read before this thread is created: the first start registers the routine, which stops
        // both threads.
        const bool premier = !g_requetes.fil && !g_direct.fil;
        fil.fil = new QThread;
        fil.fil->setObjectName(nom);
        fil.contexte = new QObject;
        fil.contexte->moveToThread(fil.fil);
        fil.fil->start();
        if (premier && !g_arrete)
            qAddPostRoutine(arreter);
    }
    return fil.contexte;
}
} // namespace

namespace FilReseauChat {

QObject* contexte() {
    return demarrer(g_requetes, QStringLiteral("reseau-chat"));
}

QObject* contexteDirect() {
    return demarrer(g_direct, QStringLiteral("direct-chat"));
}

bool arrete() {
    QMutexLocker verrou(&g_verrou);
    return g_arrete;
}

bool enArret() {
    return g_enArret;
}

QNetworkAccessManager* reseau() {
    Q_ASSERT(QThread::currentThread() == g_requetes.fil);
    if (!g_reseau) {
        g_reseau = new QNetworkAccessManager(g_requetes.contexte);
    }
    return g_reseau;
}

} // namespace FilReseauChat

// A chat server that sends frames as fast as the socket takes them, for 10 seconds, while the
// main thread handles each frame with 50 µs of work (about what a row and a sentence cost) and a
// 100 ms timer ticks; every 100 ms another thread also queues a call to the main thread (as a key
// press or a worker's answer would come) and times how long it waits. Targets: the peak memory
// grows by less than 40 MiB over the run, the timer never waits more than 500 ms between ticks,
// and no queued call waits more than 500 ms. The run stops early past 1.5 GiB (a failure).
#include "MesuresBench.h"
#include "chat/DirectChat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <atomic>
#include <cstdio>

namespace {
// Keeps each socket's unsent bytes under 256 KiB and refills it as it drains: the flood costs
// the server almost nothing, so what grows is the client.
class ServeurFlot : public QObject {
public:
    quint16 demarrer() {
        m_serveur = new QWebSocketServer(QStringLiteral("flot"), QWebSocketServer::NonSecureMode, this);
        m_serveur->listen(QHostAddress::LocalHost, 0);
        connect(m_serveur, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = m_serveur->nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QWebSocket::bytesWritten, socket, [this, socket] { remplir(socket); });
                remplir(socket);
            }
        });
        return m_serveur->serverPort();
    }

private:
    void remplir(QWebSocket* socket) {
        while (socket->bytesToWrite() < 256 * 1024) {
            const QJsonObject message{
                {"id", QStringLiteral("m%1").arg(m_numero)},
                {"texte", QStringLiteral("Message numéro %1, un peu de texte pour faire une ligne.").arg(m_numero)},
                {"pseudo", QStringLiteral("Flot")},
                {"date", QStringLiteral("2024-03-05T10:20:30Z")}};
            ++m_numero;
            socket->sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"type", "message"}, {"message", message}}).toJson(QJsonDocument::Compact)));
        }
    }

    QWebSocketServer* m_serveur = nullptr;
    qint64 m_numero = 0;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);

    QThread filServeur;
    auto* serveur = new ServeurFlot;
    serveur->moveToThread(&filServeur);
    filServeur.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        serveur, [&] { port = serveur->demarrer(); }, Qt::BlockingQueuedConnection);

    const qint64 avantKo = memoireResidenteKo();
    DirectChat direct(QStringLiteral("http://127.0.0.1:%1").arg(port));
    std::atomic<qint64> recus{0};
    direct.surDonnees = [&recus](const QJsonObject& objet) {
        ++recus;
        // About what a row and a sentence cost the real window.
        QElapsedTimer travail;
        travail.start();
        volatile qsizetype taille = 0;
        while (travail.nsecsElapsed() < 50000)
            taille = taille +
                     objet.value(QStringLiteral("message")).toObject().value(QStringLiteral("texte")).toString().size();
    };
    int coupures = 0;
    direct.surCoupure = [&coupures](int) { ++coupures; };
    direct.connecter(QStringLiteral("jeton"), QStringLiteral("fr"), false);

    QElapsedTimer duree;
    duree.start();
    std::atomic<qint64> dernierTicMs{0};
    std::atomic<qint64> plusLongueAttenteMs{0};
    QTimer tic;
    tic.setInterval(100);
    QObject::connect(&tic, &QTimer::timeout, [&] {
        const qint64 maintenant = duree.elapsed();
        plusLongueAttenteMs = qMax(plusLongueAttenteMs.load(), maintenant - dernierTicMs);
        dernierTicMs = maintenant;
    });
    tic.start();
    std::atomic<bool> revenu{false};
    std::atomic<qint64> plusLongAppelMs{0};
    // A watchdog on its own thread: the main thread may never come back to its event loop.
    QThread* chien = QThread::create([&] {
        qint64 prochainAppel = 0;
        while (duree.elapsed() < 10000) {
            if (duree.elapsed() >= prochainAppel) {
                const qint64 depart = duree.elapsed();
                prochainAppel = depart + 100;
                QMetaObject::invokeMethod(
                    &application,
                    [&, depart] { plusLongAppelMs = qMax(plusLongAppelMs.load(), duree.elapsed() - depart); },
                    Qt::QueuedConnection);
            }
            if (memoireResidenteKo() - avantKo > 1536 * 1024) {
                std::printf("memory passed 1.5 GiB after %lld ms; %lld frames handled\n", duree.elapsed(),
                            qint64(recus));
                std::fflush(stdout);
                std::_Exit(1); // the queued frames would take minutes to release
            }
            QThread::msleep(20);
        }
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
        for (int i = 0; i < 500 && !revenu; ++i)
            QThread::msleep(20);
        if (!revenu) {
            std::printf("the main thread did not take a queued call within 10 s of the end: %lld frames handled, "
                        "memory grew by %.1f MiB, the 100 ms timer last ticked at %lld ms of %lld\n",
                        qint64(recus), double(pointeMemoireKo() - avantKo) / 1024.0, qint64(dernierTicMs),
                        duree.elapsed());
            std::fflush(stdout);
            std::_Exit(1);
        }
    });
    chien->start();
    application.exec();
    revenu = true;
    chien->wait();
    delete chien;
    plusLongueAttenteMs = qMax(plusLongueAttenteMs.load(), duree.elapsed() - dernierTicMs);
    const qint64 croissanceKo = pointeMemoireKo() - avantKo;
    direct.fermer();
    QMetaObject::invokeMethod(
        serveur, [serveur] { delete serveur; }, Qt::BlockingQueuedConnection);
    filServeur.quit();
    filServeur.wait();

    std::printf("flood of 10 s: %lld frames handled, %d losses, memory grew by %.1f MiB (target under 40), "
                "longest wait of a 100 ms timer %lld ms, of a queued call %lld ms (targets under 500)\n",
                qint64(recus), coupures, double(croissanceKo) / 1024.0, qint64(plusLongueAttenteMs),
                qint64(plusLongAppelMs));
    return croissanceKo < 40 * 1024 && plusLongueAttenteMs < 500 && plusLongAppelMs < 500 && recus > 0 ? 0 : 1;
}

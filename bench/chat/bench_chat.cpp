// Chat figures: a 1 MiB "bienvenue" (about 8 000 messages with accents, emoji and line breaks)
// decoded with every row text (target under 80 ms), and the median overhead of a blocking request
// hopping to the network thread, against a local server answering at once (target under 3 ms).
#include "MesuresBench.h"
#include "chat/DirectChat.h"
#include "chat/MessageChat.h"
#include "chat/ServeurChat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {
// Starts from 8 000 messages and, while the frame is too large, drops the last ones until it fits
// the size DirectChat accepts.
QByteArray bienvenue() {
    QJsonArray historique;
    const QStringList textes = {QStringLiteral("Salut, ça va ? 😀"), QStringLiteral("Ligne un\nLigne deux\n\nà toi 🎉"),
                                QStringLiteral("Très bien, et vous ?"), QStringLiteral("Straße, año, 👍🏽")};
    for (int i = 0; historique.size() < 8000; ++i)
        historique.append(
            QJsonObject{{"id", QStringLiteral("m%1").arg(i)},
                        {"texte", textes[i % textes.size()] + QString::number(i)},
                        {"pseudo", QStringLiteral("Éli%1").arg(i % 50)},
                        {"date", QStringLiteral("2024-03-05T10:%1:30.123Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
                        {"moi", i % 7 == 0}});
    // As close to the channel's 1 MiB limit as the history allows.
    for (;;) {
        // The whole frame is rebuilt and serialised on each pass because the limit applies to the
        // bytes of the final JSON, which a message count cannot tell.
        const QJsonObject trame{{"type", "bienvenue"}, {"salon", "fr"}, {"pseudo", "Ana"}, {"historique", historique}};
        const QByteArray octets = QJsonDocument(trame).toJson(QJsonDocument::Compact);
        if (octets.size() <= DirectChat::kTailleMax)
            return octets;
        // Going down by 50 keeps the number of serialisations low, at the price of ending up to
        // about 50 messages below the limit.
        for (int k = 0; k < 50; ++k)
            historique.removeLast();
    }
}

// Answers every request at once on a kept-alive connection, from its own thread.
class ServeurImmediat : public QObject {
public:
    // Must run on the thread this object lives in, because the QTcpServer becomes its child and a
    // QObject shares its parent's thread. main therefore calls it through a queued invocation
    // after moveToThread.
    quint16 demarrer() {
        m_serveur = new QTcpServer(this);
        // Port 0 lets the system choose a free port, which is returned to the caller for its URL.
        m_serveur->listen(QHostAddress::LocalHost, 0);
        connect(m_serveur, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_serveur->nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // A request may arrive in several pieces, so what has been received is kept
                    // per socket until its headers are complete.
                    static thread_local QHash<QTcpSocket*, QByteArray> tampons;
                    QByteArray& tampon = tampons[socket];
                    tampon += socket->readAll();
                    qsizetype fin;
                    // A blank line ends the headers of a request. The loop answers each complete
                    // request already in the buffer; a body is not expected, which holds for the
                    // GET requests sent here.
                    while ((fin = tampon.indexOf("\r\n\r\n")) >= 0) {
                        tampon.remove(0, fin + 4);
                        // Content-Length must stay equal to the size of the body, 11 bytes for
                        // {"ok":true}, or the client would wait for more or misread the next
                        // answer on the same connection.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n"
                                      "{\"ok\":true}");
                    }
                });
            }
        });
        return m_serveur->serverPort();
    }

private:
    QTcpServer* m_serveur = nullptr;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);

    const QByteArray octets = bienvenue();
    QElapsedTimer chrono;
    chrono.start();
    const auto objet = DirectChat::decoderTrame(octets);
    // One reference time serves all the rows.
    const QDateTime maintenant = QDateTime::currentDateTimeUtc();
    qsizetype caracteres = 0;
    int messages = 0;
    for (const QJsonValue& valeur : objet->value(QLatin1String("historique")).toArray())
        if (const auto message = MessageChat::depuisSalon(valeur.toObject())) {
            // Both texts are built for each message, and their sizes are added up and printed so
            // that the work has a visible use. Messages that depuisSalon refuses are not counted.
            caracteres += message->texteLigne(maintenant).size() + message->texteParle().size();
            ++messages;
        }
    const double decodage = double(chrono.nsecsElapsed()) / 1e6;
    std::printf("bienvenue: %.2f MiB, %d messages, decoded with row texts in %.1f ms (target < 80 ms; %lld chars)\n",
                double(octets.size()) / (1024 * 1024), messages, decodage, static_cast<long long>(caracteres));
    objectif(decodage < 80, "bienvenue décodée sous 80 ms");

    QThread fil;
    ServeurImmediat serveur;
    serveur.moveToThread(&fil);
    fil.start();
    quint16 port = 0;
    // The blocking call makes sure `port` is written before the URL is built. It would deadlock if
    // the server still lived on the calling thread.
    QMetaObject::invokeMethod(
        &serveur, [&] { port = serveur.demarrer(); }, Qt::BlockingQueuedConnection);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    const ServeurChat client(base);
    QList<double> bloquantes;
    for (int i = 0; i < 220; ++i) {
        chrono.restart();
        client.requete(QStringLiteral("GET"), QStringLiteral("/api/compte"));
        // The first 20 requests are a warm-up, which includes opening the connection; the 200 that
        // follow are kept.
        if (i >= 20)
            bloquantes << double(chrono.nsecsElapsed()) / 1e6;
    }
    // The baseline: the same request to the same server, on this thread's own event loop. A single
    // manager is kept for the whole loop so that its connection can be reused.
    QNetworkAccessManager direct;
    QList<double> directes;
    for (int i = 0; i < 220; ++i) {
        chrono.restart();
        QNetworkReply* reponse = direct.get(QNetworkRequest(QUrl(base + QStringLiteral("/api/compte"))));
        QEventLoop boucle;
        // `finished` is delivered from the event loop, so connecting after get() does not miss it.
        QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
        boucle.exec();
        reponse->readAll();
        reponse->deleteLater();
        if (i >= 20)
            directes << double(chrono.nsecsElapsed()) / 1e6;
    }
    std::printf("requests: median %.3f ms blocking through the network thread, %.3f ms on the caller's own loop; "
                "thread-hop overhead %.3f ms (target < 3 ms)\n",
                mediane(bloquantes), mediane(directes), mediane(bloquantes) - mediane(directes));
    // The hop costs the difference between the medians: 0.35 ms against 0.20 ms gives 0.15 ms.
    objectif(mediane(bloquantes) - mediane(directes) < 3, "passage au fil réseau sous 3 ms");
    QMetaObject::invokeMethod(
        &serveur, [&] { qDeleteAll(serveur.children()); }, Qt::BlockingQueuedConnection);
    // The thread must have ended before `fil` is destroyed, since destroying a running QThread
    // aborts the program.
    fil.quit();
    fil.wait();
    return issueBench();
}

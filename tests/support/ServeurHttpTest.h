#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

// The bytes compressed by zlib's deflate at `niveau` (1 to 9), framed as `bitsFenetre` says:
// -15 raw, as a zip entry holds it; 16 + 15 one gzip member.
QByteArray compresserDeflate(const QByteArray& donnees, int bitsFenetre, int niveau);
// The bytes as one gzip member (fast level), as a server or a listings provider sends them.
QByteArray compresserGzip(const QByteArray& donnees);

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server for network tests. It listens on 127.0.0.1 on a free port as soon as
// it is created, answers each request from the response scripted for its path (the query is
// ignored when matching), closes the connection after each answer and records every request.
// A path without a script answers 404. It runs on the thread that created it: tests wait with
// QTRY_* or QSignalSpy so that its event loop turns.
//
//     ServeurHttpTest serveur;
//     serveur.repondre("/api/sites", {200, {{"Content-Type", "application/json"}}, "[]"});
//     client.charger(serveur.adresse("/api/sites"));
//     QTRY_COMPARE(serveur.requetes().size(), 1);
class ServeurHttpTest : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServeurHttpTest)

public:
    struct Reponse {
        int statut = 200;
        QList<QPair<QByteArray, QByteArray>> entetes;
        QByteArray corps;
        // Sent in chunks (Transfer-Encoding: chunked) instead of with a Content-Length.
        bool fragmente = false;
        // Size of each chunk when sent in chunks (small by default, so that the client really has
        // to put them together).
        qsizetype morceau = 7;
        // Body compressed as gzip, with Content-Encoding: gzip.
        bool gzip = false;
        // Milliseconds to wait before answering anything.
        int delaiMs = 0;
        // When >= 0: the headers promise the whole body, this many body bytes are sent, then the
        // connection is dropped.
        qsizetype couperApres = -1;
        // When > 0: the headers promise the whole body, which then comes one byte every this
        // many milliseconds (a server too slow to finish, yet never idle).
        int goutteAGoutteMs = 0;
    };

    struct Requete {
        QByteArray methode;                    // "GET", "POST"...
        QByteArray cible;                      // path and query as sent
        QString chemin;                        // path alone, decoded
        QHash<QByteArray, QByteArray> entetes; // names in lower case
        QByteArray corps;                      // the body as sent (Content-Length bytes)
    };

    explicit ServeurHttpTest(QObject* parent = nullptr);
    ~ServeurHttpTest() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    QUrl adresse(const QString& chemin = QStringLiteral("/")) const;

    // Every later request for this path gets this answer (replacing an earlier script).
    void repondre(const QString& chemin, const Reponse& reponse);
    // Every later request for this path is answered by this function (request in, answer out),
    // e.g. pages chosen by the query; it replaces a fixed script for the same path.
    void repondreAvec(const QString& chemin, std::function<Reponse(const Requete&)> repondeur);
    // Every request received so far, in order of arrival (complete requests only).
    const QList<Requete>& requetes() const { return m_requetes; }

private:
    void lire(QTcpSocket* socket);
    void envoyer(QTcpSocket* socket, const Reponse& reponse);

    QTcpServer* m_serveur = nullptr;
    QHash<QString, Reponse> m_reponses;
    QHash<QString, std::function<Reponse(const Requete&)>> m_repondeurs;
    QList<Requete> m_requetes;
    QHash<QTcpSocket*, QByteArray> m_tampons;
};

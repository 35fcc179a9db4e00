/*
 * Answers scripted HTTP requests from the event loop of the thread that owns the object. Bytes
 * from each socket gather in a buffer of its own until a whole request is there; it is then
 * parsed, recorded and matched by path to a function or a fixed answer. The answer is written at
 * once or after its delay, in the form its fields ask for: whole, chunked, dripped or cut short.
 * Two zlib helpers produce the compressed bodies, and the server uses the gzip one itself.
 */
#include "support/ServeurHttpTest.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <zlib.h>

namespace {
// Requests larger than this are refused: tests never need them and a runaway client must not
// fill the memory.
constexpr qsizetype kTailleMaxRequete = 16 * 1024 * 1024;

QByteArray raison(int statut) {
    switch (statut) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

// Compresses in a single call, which works because the output buffer is sized beforehand for the
// worst case. Returns an empty array when zlib refuses the parameters.
QByteArray compresserDeflate(const QByteArray& donnees, int bitsFenetre, int niveau) {
    z_stream flux{};
    if (deflateInit2(&flux, niveau, Z_DEFLATED, bitsFenetre, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is asked after deflateInit2, so that it counts the wrapper chosen by
    // bitsFenetre. The buffer is cut to total_out once the stream is finished.
    QByteArray sortie(int(deflateBound(&flux, uLong(donnees.size()))) + 32, Qt::Uninitialized);
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees.constData()));
    flux.avail_in = uInt(donnees.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = uInt(sortie.size());
    deflate(&flux, Z_FINISH);
    sortie.resize(qsizetype(flux.total_out));
    deflateEnd(&flux);
    return sortie;
}

QByteArray compresserGzip(const QByteArray& donnees) {
    // 16 + 15: gzip wrapper around a full-size window.
    return compresserDeflate(donnees, 16 + 15, Z_BEST_SPEED);
}

ServeurHttpTest::ServeurHttpTest(QObject* parent) : QObject(parent), m_serveur(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide.
    m_serveur->listen(QHostAddress::LocalHost, 0);
    connect(m_serveur, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_serveur->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { lire(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffers are keyed by socket pointer: an entry left behind could be taken up
                // by a later socket at the same address. The deletion is deferred because the
                // socket is still emitting this signal.
                m_tampons.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

ServeurHttpTest::~ServeurHttpTest() = default;

quint16 ServeurHttpTest::port() const {
    return m_serveur->serverPort();
}

QUrl ServeurHttpTest::adresse(const QString& chemin) const {
    // The path is inserted last, so percent signs in it are not taken for placeholders.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(chemin));
}

void ServeurHttpTest::repondre(const QString& chemin, const Reponse& reponse) {
    // A path lives in only one of the two tables. As functions are looked up first, one left here
    // would hide the new fixed answer.
    m_repondeurs.remove(chemin);
    m_reponses.insert(chemin, reponse);
}

void ServeurHttpTest::repondreAvec(const QString& chemin, std::function<Reponse(const Requete&)> repondeur) {
    m_reponses.remove(chemin);
    m_repondeurs.insert(chemin, std::move(repondeur));
}

// Runs each time bytes arrive, so a request may take several calls; it returns early, keeping the
// buffer, until headers and body are complete.
void ServeurHttpTest::lire(QTcpSocket* socket) {
    QByteArray& tampon = m_tampons[socket];
    tampon += socket->readAll();
    // A TLS handshake (an https attempt) is refused at once, as a plain web server does.
    if (tampon.size() > kTailleMaxRequete || tampon.startsWith('\x16')) {
        socket->abort();
        return;
    }
    const qsizetype finEntetes = tampon.indexOf("\r\n\r\n");
    if (finEntetes < 0)
        return;

    Requete requete;
    const QList<QByteArray> lignes = tampon.left(finEntetes).split('\n');
    const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
    requete.methode = premiere.value(0);
    requete.cible = premiere.value(1);
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const qsizetype deuxPoints = lignes[i].indexOf(':');
        if (deuxPoints > 0)
            requete.entetes.insert(lignes[i].left(deuxPoints).trimmed().toLower(),
                                   lignes[i].mid(deuxPoints + 1).trimmed());
    }
    const qsizetype longueur = requete.entetes.value("content-length", "0").toLongLong();
    // "GET / HTTP/1.1" followed by a blank line has its end of headers at 14, so 14 + 4 + 0 = 18
    // bytes are enough. Without a Content-Length the body counts as empty.
    if (tampon.size() < finEntetes + 4 + longueur)
        return; // the body is still on its way
    requete.corps = tampon.mid(finEntetes + 4, longueur);
    // Emptied before answering, or further bytes on this socket would make the same request be
    // read again.
    tampon.clear();
    requete.chemin = QUrl::fromEncoded(requete.cible).path();

    // Recorded before the answer goes out, so a delayed or cut answer still shows its request.
    m_requetes.append(requete);

    const auto repondeur = m_repondeurs.constFind(requete.chemin);
    const Reponse reponse = repondeur != m_repondeurs.cend()
                                ? (*repondeur)(requete)
                                : m_reponses.value(requete.chemin, Reponse{404, {}, "Not Found"});
    if (reponse.delaiMs > 0) {
        // The client may leave during the delay and its socket be deleted; the guarded pointer is
        // then null and nothing is sent.
        QPointer<QTcpSocket> garde(socket);
        QTimer::singleShot(reponse.delaiMs, this, [this, garde, reponse] {
            if (garde)
                envoyer(garde, reponse);
        });
    } else {
        envoyer(socket, reponse);
    }
}

// Writes the headers, then the body in one of four ways. Dripping is tested first and wins over
// cutting, which wins over chunks. Lengths and cuts count the bytes after compression.
void ServeurHttpTest::envoyer(QTcpSocket* socket, const Reponse& reponse) {
    const QByteArray corps = reponse.gzip ? compresserGzip(reponse.corps) : reponse.corps;
    QByteArray entete = "HTTP/1.1 " + QByteArray::number(reponse.statut) + ' ' + raison(reponse.statut) + "\r\n";
    for (const auto& [nom, valeur] : reponse.entetes)
        entete += nom + ": " + valeur + "\r\n";
    if (reponse.gzip)
        entete += "Content-Encoding: gzip\r\n";
    if (reponse.fragmente)
        entete += "Transfer-Encoding: chunked\r\n";
    else
        entete += "Content-Length: " + QByteArray::number(corps.size()) + "\r\n";
    entete += "Connection: close\r\n\r\n";
    socket->write(entete);

    if (reponse.goutteAGoutteMs > 0) {
        // As a child of the socket, the timer goes away with it. At 10 ms, a 3-byte body leaves at
        // 10, 20 and 30 ms, and the connection closes at 40.
        auto* minuterie = new QTimer(socket);
        auto reste = std::make_shared<QByteArray>(corps);
        connect(minuterie, &QTimer::timeout, socket, [socket, minuterie, reste] {
            if (reste->isEmpty()) {
                minuterie->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(reste->left(1));
            reste->remove(0, 1);
        });
        minuterie->start(reponse.goutteAGoutteMs);
        return;
    }
    if (reponse.couperApres >= 0) {
        socket->write(corps.left(reponse.couperApres));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (reponse.fragmente) {
        // At least 1, or the loop would never advance. A 17-byte body in chunks of 7 gives 7, 7
        // and 3, then the zero chunk that ends it; sizes are written in hexadecimal.
        const qsizetype kMorceau = std::max<qsizetype>(1, reponse.morceau);
        for (qsizetype i = 0; i < corps.size(); i += kMorceau) {
            const QByteArray morceau = corps.mid(i, kMorceau);
            socket->write(QByteArray::number(morceau.size(), 16) + "\r\n" + morceau + "\r\n");
        }
        socket->write("0\r\n\r\n");
    } else {
        socket->write(corps);
    }
    // The socket closes only after the bytes still waiting have been written.
    socket->disconnectFromHost();
}

/*
 * Runs a small chat backend on the loopback address for tests: HTTP requests and WebSocket
 * upgrades arrive on one TCP port, served by an engine object on its own thread. A complete
 * request is written to a journal, then answered by a scripted reply if the test set one, else by
 * a model that changes accounts, tokens and codes in memory. The test's thread and the engine
 * share `Etat` under one mutex. The sockets and the flood belong to the engine's thread alone, so
 * the public methods that touch them go through blocking queued calls. Such a call deadlocks if
 * made from the server's own thread.
 */
#include "support/ServeurChatFactice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QWebSocketServer>

// What the test's thread and the server's thread share. The helpers below take no lock themselves:
// the caller must already hold `verrou`, which is not recursive.
struct ServeurChatFactice::Etat {
    mutable QMutex verrou;
    QHash<QByteArray, Reponse> reponses; // "POST /api/…"
    // Plain HTTP requests only. Upgrades to /api/direct are noted in `requetesDirect`, by their
    // query string.
    QList<Requete> requetes;
    QList<Compte> comptes;
    // Several tokens may lead to the same e-mail, since a new login does not remove the earlier
    // ones.
    QHash<QString, QString> jetons;            // token -> e-mail
    QHash<QString, QPair<QString, int>> codes; // e-mail -> code, tries left
    // 0 lets the token decide on an upgrade; another value is the HTTP status the upgrade is
    // refused with.
    int refus = 0;
    // When true, upgrades get no answer at all, whatever `refus` says.
    bool silencieux = false;
    QStringList requetesDirect;
    QList<QJsonObject> tramesClient;
    // Called with the client's token and the still encoded query string once a socket is open; the
    // frames it returns go to that socket only.
    std::function<QList<QByteArray>(const QString&, const QString&)> accueil;
    std::function<QList<QByteArray>(const QJsonObject&)> reaction;
    // The lists the moderation and private endpoints answer with, by member name.
    QHash<QString, QJsonArray> listes{
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{"id", "m1"}, {"compteId", "c-bob"}}, QJsonObject{{"id", "m2"}, {"compteId", "c-cleo"}},
                    QJsonObject{{"id", "m3"}}}},
        {QStringLiteral("signalements"), QJsonArray{QJsonObject{{"id", "s1"},
                                                                {"messageId", "m1"},
                                                                {"auteurPseudo", "Bob"},
                                                                {"auteurId", "c-bob"},
                                                                {"auteurExclu", false},
                                                                {"texteMessage", "Idiot"},
                                                                {"dateMessage", "2024-03-05T10:20:00Z"},
                                                                {"messageExiste", true},
                                                                {"signaleur", "Cleo"},
                                                                {"motif", "insulte"},
                                                                {"salon", "fr"},
                                                                {"traite", false}},
                                                    QJsonObject{{"id", "s2"},
                                                                {"messageId", "p9"},
                                                                {"auteurPseudo", "Zed"},
                                                                {"auteurId", "c-zed"},
                                                                {"auteurExclu", true},
                                                                {"texteMessage", "Achète"},
                                                                {"messageExiste", false},
                                                                {"motif", ""},
                                                                {"salon", "prive"},
                                                                {"traite", true},
                                                                {"decision", "message supprimé"}}}},
        {QStringLiteral("bannissements"),
         QJsonArray{
             QJsonObject{
                 {"id", "b1"}, {"pseudo", "Bob"}, {"actif", true}, {"fin", "2030-01-01T10:00:00Z"}, {"motif", "spam"}},
             QJsonObject{{"id", "b2"}, {"pseudo", ""}, {"actif", false}, {"fin", "2024-01-01T00:00:00Z"}},
             QJsonObject{{"id", "b3"}, {"pseudo", "Zed"}, {"actif", true}}}},
        {QStringLiteral("demandes"), QJsonArray{QJsonObject{{"id", "d1"}, {"ancien", "Bob"}, {"nouveau", "Robert"}}}},
        {QStringLiteral("comptes"),
         QJsonArray{
             QJsonObject{{"id", "c-bob"}, {"pseudo", "Bob"}, {"role", ""}, {"enLigne", false}},
             QJsonObject{{"id", "c-zed"}, {"pseudo", "Zed"}, {"exclu", true}, {"excluJusqua", "2030-01-01T10:00:00Z"}},
             QJsonObject{{"id", "c-mod"}, {"pseudo", "Modo"}, {"role", "modo"}, {"enLigne", true}},
             QJsonObject{{"id", "c-x"}, {"pseudo", "a&b c"}, {"exclu", true}}}},
    };

    // Finds an account by e-mail or by pseudo, ignoring case, and gives the first match or -1.
    // Accounts with no pseudo yet are compared by e-mail only, so an empty identifier cannot match
    // them through their empty pseudo.
    int indexCompte(const QString& identifiant) const {
        for (int i = 0; i < comptes.size(); ++i)
            if (comptes[i].email.compare(identifiant, Qt::CaseInsensitive) == 0 ||
                (!comptes[i].pseudo.isEmpty() && comptes[i].pseudo.compare(identifiant, Qt::CaseInsensitive) == 0))
                return i;
        return -1;
    }
    // Callers pass the account's own e-mail, not what the client typed (which may be a pseudo or
    // differ in case): deleting an account finds its tokens by exact comparison with that e-mail.
    QString nouveauJeton(const QString& email) {
        const QString jeton = QUuid::createUuid().toString(QUuid::WithoutBraces);
        jetons.insert(jeton, email);
        return jeton;
    }
};

namespace {
QByteArray json(const QJsonObject& objet) {
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}
// Builds the error body, with `detail` present only when there is something in it. A first wrong
// code, for instance, gives {"code":"code_faux","detail":{"essaisRestants":4},"ok":false} with
// status 400.
ServeurChatFactice::Reponse echec(int statut, const QString& code, const QJsonObject& detail = {}) {
    QJsonObject objet{{"ok", false}, {"code", code}};
    if (!detail.isEmpty())
        objet.insert("detail", detail);
    return {statut, json(objet)};
}
// Takes the object by value to add "ok" to it; being inserted last, it replaces an "ok" the caller
// might have put there.
ServeurChatFactice::Reponse reussite(QJsonObject objet = {}) {
    objet.insert("ok", true);
    return {200, json(objet)};
}
QByteArray raison(int statut) {
    switch (statut) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}
} // namespace

// Lives on the server's thread: the sockets, the parsing, the model's answers.
class MoteurChatFactice : public QObject {
public:
    // Keeps a reference to the state, so the `Etat` must outlive the engine.
    MoteurChatFactice(ServeurChatFactice::Etat& etat) : m_etat(etat) {}

    // Must run on the server's thread, because the servers and sockets made here belong to the
    // thread that creates them. Returns the port the system picked.
    quint16 demarrer() {
        m_tcp = new QTcpServer(this);
        // This server never listens. It gets its sockets from `direct` through handleConnection,
        // which lets HTTP and WebSocket share the port of `m_tcp`.
        m_ws = new QWebSocketServer(QStringLiteral("factice"), QWebSocketServer::NonSecureMode, this);
        m_ws->setMaxPendingConnections(100);
        // Port 0 asks the system for a free port, so several fake servers can run at the same
        // time.
        m_tcp->listen(QHostAddress::LocalHost, 0);
        connect(m_tcp, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
                // Moved from the TCP server to the engine, so that the sockets are among the
                // children the destructor deletes on this thread.
                socket->setParent(this);
                // Runs again whenever more bytes come in; `lire` starts over from the buffered
                // bytes until the request is complete.
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { lire(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        connect(m_ws, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* ws = m_ws->nextPendingConnection()) {
                ws->setParent(this);
                // Accepts messages of up to 64 MiB (67,108,864 bytes) from the client.
                ws->setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
                m_sockets << ws;
                connect(ws, &QWebSocket::textMessageReceived, this, [this](const QString& texte) {
                    // Text that is not a JSON object is still journaled, as an empty object.
                    // Binary frames are not journaled, since only the text signal is connected.
                    const QJsonObject trame = QJsonDocument::fromJson(texte.toUtf8()).object();
                    std::function<QList<QByteArray>(const QJsonObject&)> reaction;
                    {
                        // The callback is copied under the lock and called after it is released.
                        // It can then use the public methods that take the lock, such as
                        // `requetes()` or `ajouterCompte()`, which would otherwise block forever.
                        QMutexLocker verrou(&m_etat.verrou);
                        m_etat.tramesClient << trame;
                        reaction = m_etat.reaction;
                    }
                    // The frames a reaction returns go to every connected client, not only to the
                    // one that sent the message.
                    if (reaction)
                        pousserRafale(reaction(trame), false);
                });
                // Keeps the flood going: as bytes leave the socket, room appears under the limit
                // and `remplir` adds frames.
                connect(ws, &QWebSocket::bytesWritten, this, [this, ws] { remplir(ws); });
                connect(ws, &QWebSocket::disconnected, this, [this, ws] {
                    // Taken off the list before the deferred deletion, so later pushes do not use
                    // a closed socket.
                    m_sockets.removeAll(ws);
                    ws->deleteLater();
                });
                std::function<QList<QByteArray>(const QString&, const QString&)> accueil;
                {
                    QMutexLocker verrou(&m_etat.verrou);
                    accueil = m_etat.accueil;
                }
                if (accueil) {
                    // Skips the seven characters of "Bearer ". `direct` has already checked the
                    // prefix and the token, or the socket would not have got here.
                    const QString jeton = QString::fromUtf8(ws->request().rawHeader("Authorization").mid(7));
                    for (const QByteArray& trame : accueil(jeton, ws->requestUrl().query(QUrl::FullyEncoded)))
                        ws->sendTextMessage(QString::fromUtf8(trame));
                }
            }
        });
        return m_tcp->serverPort();
    }

    int connexions() const { return int(m_sockets.size()); }

    // Sends the frames in order to each socket, and flushes only once they are all queued, so a
    // burst reaches the client close together instead of one write at a time.
    void pousserRafale(const QList<QByteArray>& trames, bool binaire) {
        for (QWebSocket* ws : std::as_const(m_sockets))
            for (const QByteArray& trame : trames) {
                if (binaire)
                    ws->sendBinaryMessage(trame);
                else
                    ws->sendTextMessage(QString::fromUtf8(trame));
            }
        for (QWebSocket* ws : std::as_const(m_sockets))
            ws->flush();
    }
    // Replaces the flood's model and starts it on the sockets already open; the bytesWritten
    // signal then takes over. An empty object stops the flood, as `remplir` sends nothing without
    // a model.
    void inonder(const QJsonObject& modele) {
        m_inondation = modele;
        for (QWebSocket* ws : std::as_const(m_sockets))
            remplir(ws);
    }
    // The next number to give is also the count of frames sent so far: after frames 0, 1 and 2 it
    // is 3. It is not reset when a new flood starts.
    qint64 tramesInondation() const { return m_numeroInondation; }
    void couper() {
        for (QWebSocket* ws : m_sockets)
            ws->abort();
    }
    void fermer(int code) {
        for (QWebSocket* ws : m_sockets)
            ws->close(QWebSocketProtocol::CloseCode(code));
    }

private:
    // The flood keeps each socket's unsent bytes under 64 KiB: it goes as fast as the client reads.
    void remplir(QWebSocket* ws) {
        while (!m_inondation.isEmpty() && ws->bytesToWrite() < 64 * 1024) {
            QJsonObject trame = m_inondation;
            // One counter serves all the sockets: with a single client the numbers follow one
            // another, with several each client sees gaps.
            trame.insert(QStringLiteral("n"), m_numeroInondation++);
            ws->sendTextMessage(QString::fromUtf8(QJsonDocument(trame).toJson(QJsonDocument::Compact)));
        }
    }

    // Handles one request per connection. It peeks instead of reading, for two reasons: an
    // incomplete request stays buffered until the next readyRead, and an upgrade request must
    // still be unread when the WebSocket server takes the socket over.
    void lire(QTcpSocket* socket) {
        const QByteArray apercu = socket->peek(socket->bytesAvailable());
        const qsizetype finEntetes = apercu.indexOf("\r\n\r\n");
        if (finEntetes < 0)
            return;
        ServeurChatFactice::Requete requete;
        const QList<QByteArray> lignes = apercu.left(finEntetes).split('\n');
        const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
        requete.methode = premiere.value(0);
        requete.cible = premiere.value(1);
        // Holds the decoded path without its query, so scripted replies match whatever the
        // parameters are. `cible` keeps the raw target for those that need the query.
        requete.chemin = QUrl::fromPercentEncoding(requete.cible.split('?').value(0));
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const qsizetype deux = lignes[i].indexOf(':');
            // Names are lowercased because HTTP ignores their case, and trimming removes the '\r'
            // left by the split: "Content-Length: 12\r" becomes "content-length" -> "12".
            if (deux > 0)
                requete.entetes.insert(lignes[i].left(deux).trimmed().toLower(), lignes[i].mid(deux + 1).trimmed());
        }
        if (requete.chemin == QLatin1String("/api/direct") &&
            requete.entetes.value("upgrade").toLower() == "websocket") {
            direct(socket, requete);
            return;
        }
        // Without the header the value converts to 0, so the request is complete as soon as its
        // headers are.
        const qsizetype longueur = requete.entetes.value("content-length").toLongLong();
        // The 4 is the length of the blank-line separator. With headers ending at offset 100 and a
        // 20-byte body, nothing is consumed before 124 bytes are there.
        if (apercu.size() < finEntetes + 4 + longueur)
            return;
        socket->read(finEntetes + 4);
        requete.corps = QJsonDocument::fromJson(socket->read(longueur)).object();
        // The reply closes the connection, so bytes arriving after this request must not be parsed
        // as another one.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

        ServeurChatFactice::Reponse reponse;
        {
            QMutexLocker verrou(&m_etat.verrou);
            // Journaled under the same lock that picks the answer, so a test that has received the
            // reply finds the request in the journal.
            m_etat.requetes << requete;
            const auto scriptee = m_etat.reponses.constFind(requete.methode + ' ' + requete.chemin.toUtf8());
            // A scripted reply takes the place of the model entirely: accounts, tokens and codes
            // then stay as they were.
            reponse = scriptee != m_etat.reponses.constEnd() ? scriptee.value() : modele(requete);
        }
        // The client may disconnect during the delay, which deletes the socket; the guard then
        // reads as null and the reply is dropped.
        QPointer<QTcpSocket> garde(socket);
        // A timer delays this reply without blocking the thread, so other connections are served
        // in the meantime.
        QTimer::singleShot(reponse.delaiMs, this, [garde, reponse] {
            if (!garde)
                return;
            QByteArray octets =
                "HTTP/1.1 " + QByteArray::number(reponse.statut) + ' ' + raison(reponse.statut) + "\r\n";
            bool typeDonne = false;
            for (const auto& entete : reponse.entetes) {
                octets += entete.first + ": " + entete.second + "\r\n";
                // Remembers a scripted Content-Type, so the JSON default is not added as a second
                // one.
                typeDonne = typeDonne || entete.first.toLower() == "content-type";
            }
            if (!typeDonne)
                octets += "Content-Type: application/json\r\n";
            octets += "Content-Length: " + QByteArray::number(reponse.corps.size()) + "\r\nConnection: close\r\n\r\n";
            garde->write(octets + reponse.corps);
            // Closes only after the pending bytes are written, so the reply is not cut short.
            garde->disconnectFromHost();
        });
    }

    // Decides what becomes of an upgrade, in this order: silence, then the refusal status the test
    // chose, then 401 for a missing or unknown token, and otherwise the WebSocket handshake.
    void direct(QTcpSocket* socket, const ServeurChatFactice::Requete& requete) {
        int statut = 0;
        bool silencieux = false;
        {
            QMutexLocker verrou(&m_etat.verrou);
            m_etat.requetesDirect << QString::fromUtf8(requete.cible.mid(requete.cible.indexOf('?') + 1));
            silencieux = m_etat.silencieux;
            statut = m_etat.refus;
            const QByteArray autorisation = requete.entetes.value("authorization");
            if (statut == 0 && (!autorisation.startsWith("Bearer ") ||
                                !m_etat.jetons.contains(QString::fromUtf8(autorisation.mid(7)))))
                statut = 401;
        }
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        if (silencieux) {
            // The request is consumed but the socket stays open with nothing written, so the
            // client waits for a handshake answer that does not come.
            socket->readAll();
            return;
        }
        if (statut != 0) {
            socket->readAll();
            socket->write("HTTP/1.1 " + QByteArray::number(statut) + ' ' + raison(statut) +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // The WebSocket server becomes the owner of this socket, so the engine's own deletion on
        // disconnect must go first or two owners would delete it.
        disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
        m_ws->handleConnection(socket);
    }

    // Returns null when the header, the token or the account is missing. The pointer goes straight
    // into the `comptes` list: it holds only under the lock, and until an account is added or
    // removed.
    ServeurChatFactice::Compte* compteDuJeton(const ServeurChatFactice::Requete& requete) {
        const QByteArray autorisation = requete.entetes.value("authorization");
        if (!autorisation.startsWith("Bearer "))
            return nullptr;
        const QString email = m_etat.jetons.value(QString::fromUtf8(autorisation.mid(7)));
        const int index = email.isEmpty() ? -1 : m_etat.indexCompte(email);
        return index < 0 ? nullptr : &m_etat.comptes[index];
    }

    static QJsonObject objetCompte(const ServeurChatFactice::Compte& compte) {
        // Starts from the extra settings and writes the three fields after them, so the account's
        // own e-mail, pseudo and role win over members of the same name.
        QJsonObject objet = compte.autres;
        objet.insert("email", compte.email);
        objet.insert("pseudo", compte.pseudo);
        objet.insert("role", compte.role);
        return objet;
    }

    // Gives the address's code and tries left, creating "123456" with 5 tries at first use. Keys
    // are lowercase, as in `definirCode`. The reference holds until the next insertion in `codes`.
    QPair<QString, int>& code(const QString& email) {
        auto trouve = m_etat.codes.find(email.toLower());
        if (trouve == m_etat.codes.end())
            trouve = m_etat.codes.insert(email.toLower(), {QStringLiteral("123456"), 5});
        return trouve.value();
    }

    // Answers as the real server would; the lock is held.
    ServeurChatFactice::Reponse modele(const ServeurChatFactice::Requete& requete) {
        const QString chemin = requete.chemin;
        const QJsonObject& corps = requete.corps;
        const QString email = corps.value("email").toString();
        if (requete.methode == "POST" && chemin == QLatin1String("/api/compte/avant-creation"))
            return reussite({{"emailPris", m_etat.indexCompte(email) >= 0}});
        // The new account is unverified and gets no token: the client must go through
        // verifier-email first. The code is set again, in case the address had an earlier entry
        // with fewer tries.
        if (requete.methode == "POST" && chemin == QLatin1String("/api/inscription")) {
            if (!email.contains('@'))
                return echec(400, "email_invalide");
            if (m_etat.indexCompte(email) >= 0)
                return echec(409, "email_pris");
            // Nine characters are refused, ten are accepted.
            if (corps.value("motDePasse").toString().size() < 10)
                return echec(400, "mot_de_passe_court");
            m_etat.comptes << ServeurChatFactice::Compte{email, corps.value("motDePasse").toString(), {}, false, {},
                                                         {}};
            code(email) = {QStringLiteral("123456"), 5};
            return reussite();
        }
        if (requete.methode == "POST" && chemin == QLatin1String("/api/connexion")) {
            const int index = m_etat.indexCompte(email);
            // The password is checked before the verified flag, so "email_non_verifie" is given
            // only to someone who knows the password. The "email" member may also hold a pseudo,
            // which `indexCompte` accepts.
            if (index < 0 || m_etat.comptes[index].motDePasse != corps.value("motDePasse").toString())
                return echec(401, "identifiants_faux");
            const auto& compte = m_etat.comptes[index];
            if (!compte.verifie)
                return echec(403, "email_non_verifie", {{"email", compte.email}});
            return reussite({{"jeton", m_etat.nouveauJeton(compte.email)}, {"compte", objetCompte(compte)}});
        }
        if (requete.methode == "POST" && chemin == QLatin1String("/api/renvoyer-code")) {
            // Gives the five tries back and keeps the same code. The answer is a success even when
            // no account has this address.
            auto& c = code(email);
            c.second = 5;
            return reussite();
        }
        if (requete.methode == "POST" && chemin == QLatin1String("/api/verifier-email")) {
            const int index = m_etat.indexCompte(email);
            auto& c = code(email);
            if (index < 0)
                return echec(404, "introuvable");
            // Comes before the comparison, so once the tries are spent even the right code is
            // refused. From 5, five wrong codes answer 4, 3, 2, 1 and 0, and the sixth attempt
            // gets "code_bloque".
            if (c.second <= 0)
                return echec(400, "code_bloque");
            if (corps.value("code").toString() != c.first) {
                --c.second;
                return echec(400, "code_faux", {{"essaisRestants", c.second}});
            }
            m_etat.comptes[index].verifie = true;
            return reussite({{"jeton", m_etat.nouveauJeton(m_etat.comptes[index].email)}});
        }
        if (requete.methode == "POST" && chemin == QLatin1String("/api/mot-de-passe-oublie")) {
            // Uses the same entry as the e-mail verification, so a verification code still waiting
            // is replaced. The different value lets a test tell the two flows apart.
            code(email) = {QStringLiteral("654321"), 5};
            return reussite();
        }
        if (requete.methode == "POST" && chemin == QLatin1String("/api/mot-de-passe-reinitialiser")) {
            const int index = m_etat.indexCompte(email);
            auto& c = code(email);
            // An unknown address and a wrong code get the same answer. The count can go below zero
            // here, hence the floor at 0 in the reply.
            if (index < 0 || corps.value("code").toString() != c.first) {
                --c.second;
                return echec(400, "code_faux", {{"essaisRestants", qMax(c.second, 0)}});
            }
            m_etat.comptes[index].motDePasse = corps.value("nouveau").toString();
            return reussite();
        }
        // From here on a valid token is needed, and that is checked before the route is known: an
        // unknown /api/ path gives 401 without a token and 404 with one.
        if (chemin.startsWith(QLatin1String("/api/")) && chemin != QLatin1String("/api/compte/avant-creation")) {
            ServeurChatFactice::Compte* compte = compteDuJeton(requete);
            if (!compte)
                return echec(401, "session_expiree");
            if (requete.methode == "GET" && chemin == QLatin1String("/api/compte"))
                return reussite({{"compte", objetCompte(*compte)}});
            if (requete.methode == "POST" && chemin == QLatin1String("/api/compte/pseudo")) {
                const QString pseudo = corps.value("pseudo").toString();
                // "Bob", with three characters, is refused; four are enough.
                if (pseudo.size() < 4)
                    return echec(400, "pseudo_longueur");
                compte->pseudo = pseudo;
                return reussite({{"pseudo", pseudo}});
            }
            if (requete.methode == "POST" && chemin == QLatin1String("/api/compte/reglages")) {
                // Only these two members are copied, each when present, so a partial update leaves
                // the other as it was and unknown members are ignored.
                for (const char* cle : {"conservationJours", "refusePrives"})
                    if (corps.contains(cle))
                        compte->autres.insert(cle, corps.value(cle));
                return reussite({{"compte", objetCompte(*compte)}});
            }
            if (requete.methode == "POST" && chemin == QLatin1String("/api/compte/mot-de-passe")) {
                if (corps.value("actuel").toString() != compte->motDePasse)
                    return echec(403, "mot_de_passe_faux");
                compte->motDePasse = corps.value("nouveau").toString();
                return reussite();
            }
            if (requete.methode == "POST" && chemin == QLatin1String("/api/compte/supprimer")) {
                if (corps.value("motDePasse").toString() != compte->motDePasse)
                    return echec(403, "mot_de_passe_faux");
                // Copied first, because removing the account leaves `compte` pointing at something
                // else, while the token loop still needs the address.
                const QString supprime = compte->email;
                m_etat.comptes.removeAt(m_etat.indexCompte(supprime));
                // erase already returns the following entry, so the iterator is advanced only for
                // the tokens that are kept.
                for (auto it = m_etat.jetons.begin(); it != m_etat.jetons.end();)
                    it = it.value() == supprime ? m_etat.jetons.erase(it) : std::next(it);
                return reussite();
            }
            if (requete.methode == "POST" && chemin == QLatin1String("/api/deconnexion")) {
                m_etat.jetons.remove(QString::fromUtf8(requete.entetes.value("authorization").mid(7)));
                return reussite();
            }
            // Neither list has default content: both come back as empty arrays until the test
            // fills them with `definirListe`.
            if (requete.methode == "GET" && chemin == QLatin1String("/api/prives"))
                return reussite({{"conversations", m_etat.listes.value(QStringLiteral("conversations"))},
                                 {"bloques", m_etat.listes.value(QStringLiteral("bloques"))}});
            // The real server checks the role itself, whatever the client offered.
            if (chemin.startsWith(QLatin1String("/api/moderation/")) && compte->role != QLatin1String("modo"))
                return echec(403, "interdit");
            if (requete.methode == "GET" && chemin == QLatin1String("/api/moderation/messages"))
                return reussite({{"messages", m_etat.listes.value(QStringLiteral("messages"))}});
            if (requete.methode == "GET" && chemin == QLatin1String("/api/moderation/resume")) {
                int signalements = 0;
                // Counts the reports not yet dealt with. In the default list "s1" counts and "s2"
                // does not, which gives 1.
                for (const QJsonValue& valeur : m_etat.listes.value(QStringLiteral("signalements")))
                    signalements += valeur.toObject().value("traite").toBool() ? 0 : 1;
                return reussite({{"signalementsEnAttente", signalements},
                                 {"pseudosEnAttente", m_etat.listes.value(QStringLiteral("demandes")).size()}});
            }
            // For these two lists the last part of the path, the list's name in `listes` and the
            // member in the reply are the same word.
            for (const char* liste : {"signalements", "bannissements"})
                if (requete.methode == "GET" &&
                    chemin == QString(QStringLiteral("/api/moderation/") + QLatin1String(liste)))
                    return reussite({{liste, m_etat.listes.value(QLatin1String(liste))}});
            if (requete.methode == "GET" && chemin == QLatin1String("/api/moderation/pseudos"))
                return reussite({{"demandes", m_etat.listes.value(QStringLiteral("demandes"))}});
            // A closed report leaves the pending list.
            if (requete.methode == "POST" && chemin == QLatin1String("/api/moderation/signalements/classer")) {
                // A reference, so the removal changes the stored list and the next summary counts
                // one report less. An unknown id changes nothing and still succeeds.
                QJsonArray& liste = m_etat.listes[QStringLiteral("signalements")];
                for (qsizetype i = 0; i < liste.size(); ++i)
                    if (liste.at(i).toObject().value("id") == corps.value("id")) {
                        liste.removeAt(i);
                        break;
                    }
                return reussite();
            }
            if (requete.methode == "GET" && chemin == QLatin1String("/api/moderation/comptes")) {
                // The query stays encoded until it is split into parameters, so an encoded "&"
                // inside the search is not taken for a separator: "recherche=a%26b" looks for
                // "a&b" and finds the default account "c-x".
                const QString recherche = QUrlQuery(QUrl::fromEncoded(requete.cible).query(QUrl::FullyEncoded))
                                              .queryItemValue(QStringLiteral("recherche"), QUrl::FullyDecoded);
                // Searches the moderation list, which is separate from the accounts that log in.
                // "o" finds "Bob" and "Modo" by default; an empty search returns the whole list.
                QJsonArray trouves;
                for (const QJsonValue& valeur : m_etat.listes.value(QStringLiteral("comptes")))
                    if (valeur.toObject().value("pseudo").toString().contains(recherche, Qt::CaseInsensitive))
                        trouves.append(valeur);
                return reussite({{"comptes", trouves}});
            }
            // These actions are only acknowledged: the lists do not change. A test checks them
            // through the journal, or changes the lists itself with `definirListe`.
            static const QStringList actions{"/api/signaler",
                                             "/api/prives/supprimer",
                                             "/api/prives/bloquer",
                                             "/api/moderation/messages/supprimer",
                                             "/api/moderation/comptes/exclure",
                                             "/api/moderation/bannissements/lever",
                                             "/api/moderation/pseudos/decider",
                                             "/api/moderation/comptes/reintegrer"};
            if (requete.methode == "POST" && actions.contains(chemin))
                return reussite();
        }
        // Reached by paths outside /api/, by an unknown route with a valid token, and by
        // avant-creation with a method other than POST.
        return echec(404, "introuvable");
    }

    ServeurChatFactice::Etat& m_etat;
    QTcpServer* m_tcp = nullptr;
    QWebSocketServer* m_ws = nullptr;
    QList<QWebSocket*> m_sockets;
    QJsonObject m_inondation;
    qint64 m_numeroInondation = 0;
};

// The order matters: the engine has no parent so that it can change threads, and its thread must
// be running before the blocking call, which would otherwise never return. That call also makes
// sure the port is known when the constructor ends.
ServeurChatFactice::ServeurChatFactice() : m_etat(std::make_unique<Etat>()) {
    m_fil = new QThread;
    m_fil->setObjectName(QStringLiteral("serveur-chat-factice"));
    m_moteur = new MoteurChatFactice(*m_etat);
    m_moteur->moveToThread(m_fil);
    m_fil->start();
    QMetaObject::invokeMethod(
        m_moteur, [this] { m_port = m_moteur->demarrer(); }, Qt::BlockingQueuedConnection);
}

// The queued deletion needs a running event loop, so it comes before quit. The state is a member,
// destroyed after this body, so the engine's reference stays valid to the end.
ServeurChatFactice::~ServeurChatFactice() {
    MoteurChatFactice* moteur = m_moteur;
    // The sockets and servers go on their own thread, the engine once the thread has ended.
    QMetaObject::invokeMethod(
        m_moteur, [moteur] { qDeleteAll(moteur->children()); }, Qt::BlockingQueuedConnection);
    m_fil->quit();
    m_fil->wait();
    delete m_moteur;
    delete m_fil;
}

QString ServeurChatFactice::adresse() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// `chemin` must be the decoded path without a query, since that is what the request is matched on.
// A second reply for the same method and path replaces the first.
void ServeurChatFactice::repondre(const QByteArray& methode, const QString& chemin, const Reponse& reponse) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->reponses.insert(methode + ' ' + chemin.toUtf8(), reponse);
}

// Replaces the whole list, default content included. The name is the key the model reads,
// "conversations" or "demandes" for instance.
void ServeurChatFactice::definirListe(const QString& nom, const QJsonArray& liste) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->listes.insert(nom, liste);
}

void ServeurChatFactice::oublierReponses() {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->reponses.clear();
}

QList<ServeurChatFactice::Requete> ServeurChatFactice::requetes() const {
    QMutexLocker verrou(&m_etat->verrou);
    return m_etat->requetes;
}

// Filters the copy made by the other overload, which has released the lock by then; taking it here
// as well would deadlock.
QList<ServeurChatFactice::Requete> ServeurChatFactice::requetes(const QString& chemin) const {
    QList<Requete> liste;
    for (const Requete& requete : requetes())
        if (requete.chemin == chemin)
            liste << requete;
    return liste;
}

// Clears only what was recorded: accounts, tokens, codes, lists and scripted replies stay.
void ServeurChatFactice::viderJournal() {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->requetes.clear();
    m_etat->requetesDirect.clear();
    m_etat->tramesClient.clear();
}

// A verified account comes with a token, as if it had just logged in; an unverified one gives an
// empty string.
QString ServeurChatFactice::ajouterCompte(const Compte& compte) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->comptes << compte;
    return compte.verifie ? m_etat->nouveauJeton(compte.email) : QString();
}

// Returns a copy, so later requests do not change what the test holds. A pseudo works as well as
// an e-mail.
std::optional<ServeurChatFactice::Compte> ServeurChatFactice::compte(const QString& email) const {
    QMutexLocker verrou(&m_etat->verrou);
    const int index = m_etat->indexCompte(email);
    if (index < 0)
        return std::nullopt;
    return m_etat->comptes[index];
}

// With `essais` at 0 the next e-mail verification is refused as blocked, even with the right code;
// with 1, a single wrong code is answered normally before that.
void ServeurChatFactice::definirCode(const QString& email, const QString& code, int essais) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->codes.insert(email.toLower(), {code, essais});
}

QStringList ServeurChatFactice::jetons() const {
    QMutexLocker verrou(&m_etat->verrou);
    return m_etat->jetons.keys();
}

// Later requests get "session_expiree" and new upgrades 401. Sockets already open stay open,
// because the token is checked only at the upgrade.
void ServeurChatFactice::revoquerJetons() {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->jetons.clear();
}

// Affects only the upgrades to come; 0 goes back to checking the token.
void ServeurChatFactice::refuserDirect(int statut) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->refus = statut;
}

void ServeurChatFactice::upgradeSilencieux(bool silencieux) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->silencieux = silencieux;
}

QStringList ServeurChatFactice::requetesDirect() const {
    QMutexLocker verrou(&m_etat->verrou);
    return m_etat->requetesDirect;
}

QList<QJsonObject> ServeurChatFactice::tramesClient() const {
    QMutexLocker verrou(&m_etat->verrou);
    return m_etat->tramesClient;
}

// Counts on the engine's thread, where the socket list changes. The call blocks until the lambda
// has run, which is why it can write to a local by reference.
int ServeurChatFactice::connexionsDirect() const {
    int nombre = 0;
    MoteurChatFactice* moteur = m_moteur;
    QMetaObject::invokeMethod(
        m_moteur, [&nombre, moteur] { nombre = moteur->connexions(); }, Qt::BlockingQueuedConnection);
    return nombre;
}

// Returns once the frame has been handed to the sockets then open; it does not wait for the client
// to read it.
void ServeurChatFactice::pousser(const QByteArray& trame, bool binaire) {
    MoteurChatFactice* moteur = m_moteur;
    QMetaObject::invokeMethod(
        m_moteur, [moteur, trame, binaire] { moteur->pousserRafale({trame}, binaire); }, Qt::BlockingQueuedConnection);
}

void ServeurChatFactice::pousserRafale(const QList<QByteArray>& trames) {
    MoteurChatFactice* moteur = m_moteur;
    QMetaObject::invokeMethod(
        m_moteur, [moteur, trames] { moteur->pousserRafale(trames, false); }, Qt::BlockingQueuedConnection);
}

void ServeurChatFactice::inonder(const QJsonObject& modele) {
    MoteurChatFactice* moteur = m_moteur;
    QMetaObject::invokeMethod(
        m_moteur, [moteur, modele] { moteur->inonder(modele); }, Qt::BlockingQueuedConnection);
}

qint64 ServeurChatFactice::tramesInondation() const {
    MoteurChatFactice* moteur = m_moteur;
    qint64 nombre = 0;
    QMetaObject::invokeMethod(
        m_moteur, [moteur, &nombre] { nombre = moteur->tramesInondation(); }, Qt::BlockingQueuedConnection);
    return nombre;
}

// Aborts the sockets with no closing handshake, as a lost connection would look to the client;
// `fermerDirect` closes with a code instead.
void ServeurChatFactice::couperTcp() {
    MoteurChatFactice* moteur = m_moteur;
    QMetaObject::invokeMethod(
        m_moteur, [moteur] { moteur->couper(); }, Qt::BlockingQueuedConnection);
}

void ServeurChatFactice::fermerDirect(int code) {
    MoteurChatFactice* moteur = m_moteur;
    QMetaObject::invokeMethod(
        m_moteur, [moteur, code] { moteur->fermer(code); }, Qt::BlockingQueuedConnection);
}

// The function runs on the server's thread, so what it captures must be usable from there, and it
// must not call the blocking methods such as `pousser`. An empty function turns the welcome off.
void ServeurChatFactice::definirAccueil(std::function<QList<QByteArray>(const QString&, const QString&)> accueil) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->accueil = std::move(accueil);
}

// Follows the same rules as `definirAccueil`. A message being handled during the change keeps the
// function it has already copied.
void ServeurChatFactice::definirReaction(std::function<QList<QByteArray>(const QJsonObject&)> reaction) {
    QMutexLocker verrou(&m_etat->verrou);
    m_etat->reaction = std::move(reaction);
}

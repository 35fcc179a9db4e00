/*
 * Runs a small SSIP server on its own thread. Bytes from a client go from `lire`, which cuts them
 * into lines, to `repondre`, which records sentences and chooses the answer. The server, the
 * sockets and the client list are touched only on that thread; the sentences are also read by the
 * test's thread, so `m_verrou` guards them. Calls from the test that need the thread are posted to
 * `m_contexte` and wait until they have run.
 */
#include "support/DemonParoleFactice.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QMutexLocker>
#include <QThread>

#include <utility>

namespace {
// The daemon's answer to each command that needs no more than an acknowledgement.
const std::pair<QByteArray, QByteArray> kReponses[] = {
    {"SET SELF CLIENT_NAME", "208 OK CLIENT NAME SET"},
    {"SET SELF NOTIFICATION", "205 OK NOTIFICATION SET"},
    {"SET SELF PRIORITY", "202 OK PRIORITY SET"},
    {"SET SELF LANGUAGE", "201 OK LANGUAGE SET"},
    {"SET SELF SSML_MODE", "219 OK SSML MODE SET"},
    {"SET ", "299 OK SET"},
    {"CANCEL", "210 OK CANCELED"},
    {"QUIT", "231 HAPPY HACKING"},
};
} // namespace

struct DemonParoleFactice::Client {
    int numero = 0;
    QLocalSocket* socket = nullptr;
    // Bytes received after the last complete line, kept until the rest of the line arrives.
    QByteArray tampon;
    bool recoitTexte = false; // after SPEAK, until the line "."
    // Stays in force for the client's following sentences until it sets another.
    QByteArray priorite = "MESSAGE";
    QList<QByteArray> lignes;
};

DemonParoleFactice::DemonParoleFactice(const QString& chemin) : m_chemin(chemin) {
    m_fil = new QThread;
    // The thread must be running before the blocking call below, which would otherwise wait for
    // ever.
    m_fil->start();
    m_contexte = new QObject;
    m_contexte->moveToThread(m_fil);
    QMetaObject::invokeMethod(
        m_contexte,
        [this] {
            m_serveur = new QLocalServer;
            // A socket file left by an earlier run would make `listen` fail.
            QLocalServer::removeServer(m_chemin);
            if (!m_serveur->listen(m_chemin))
                qFatal("DemonParoleFactice: %s", qPrintable(m_serveur->errorString()));
            QObject::connect(m_serveur, &QLocalServer::newConnection, m_serveur, [this] { accueillir(); });
        },
        Qt::BlockingQueuedConnection);
}

DemonParoleFactice::~DemonParoleFactice() {
    QMetaObject::invokeMethod(
        m_contexte,
        [this] {
            delete m_serveur; // and the clients' sockets with it
            // After the sockets, whose readyRead handlers point at these clients.
            qDeleteAll(m_clients);
        },
        Qt::BlockingQueuedConnection);
    m_fil->quit();
    m_fil->wait();
    // Only once the thread has ended, since the object lives on it.
    delete m_contexte;
    delete m_fil;
}

QByteArray DemonParoleFactice::adresse() const {
    return "unix_socket:" + m_chemin.toLocal8Bit();
}

QList<DemonParoleFactice::Phrase> DemonParoleFactice::phrases() const {
    QMutexLocker garde(&m_verrou);
    return m_phrases;
}

QList<QByteArray> DemonParoleFactice::textes() const {
    QList<QByteArray> liste;
    for (const Phrase& phrase : phrases())
        liste << phrase.texte;
    return liste;
}

QList<QByteArray> DemonParoleFactice::aDire() const {
    QList<QByteArray> liste;
    for (const Phrase& phrase : phrases())
        if (!phrase.finie && !phrase.annulee)
            liste << phrase.texte;
    return liste;
}

void DemonParoleFactice::commencer(int numero) {
    noter(numero, 701, "BEGIN");
}

void DemonParoleFactice::finir(int numero) {
    noter(numero, 702, "END");
}

// Must not be called from the daemon's own thread, where the blocking call would wait for itself.
// An unknown number leaves `client` at 0, which no client has, so nothing is sent.
void DemonParoleFactice::noter(int numero, int code, const QByteArray& evenement) {
    QMetaObject::invokeMethod(
        m_contexte,
        [this, numero, code, evenement] {
            int client = 0;
            {
                QMutexLocker garde(&m_verrou);
                for (qsizetype i = 0; i < m_phrases.size(); ++i)
                    if (m_phrases.at(i).numero == numero) {
                        client = m_clientsDesPhrases.at(i);
                        // BEGIN leaves the sentence unfinished; END marks it, and a later BEGIN
                        // does not undo that.
                        m_phrases[i].finie = m_phrases.at(i).finie || code == 702;
                    }
            }
            for (Client* destinataire : std::as_const(m_clients)) {
                if (destinataire->numero != client)
                    continue;
                const QByteArray prefixe = QByteArray::number(code);
                // END of sentence 3 from client 1 gives "702-3", "702-1", "702 END": a dash
                // announces more lines, a space the last one.
                destinataire->socket->write(prefixe + '-' + QByteArray::number(numero) + "\r\n" + prefixe + '-' +
                                            QByteArray::number(client) + "\r\n" + prefixe + ' ' + evenement + "\r\n");
                destinataire->socket->flush();
            }
        },
        Qt::BlockingQueuedConnection);
}

void DemonParoleFactice::accueillir() {
    while (QLocalSocket* socket = m_serveur->nextPendingConnection()) {
        auto* client = new Client;
        // Clients stay in the list until the destructor, so numbers run from 1 and are never used
        // twice.
        client->numero = int(m_clients.size()) + 1;
        client->socket = socket;
        m_clients << client;
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, client] { lire(*client); });
    }
}

void DemonParoleFactice::lire(Client& client) {
    client.tampon += client.socket->readAll();
    qsizetype fin;
    // One read may bring several lines or part of one: "CAN" alone waits in the buffer until "CEL
    // SELF" and its line end arrive.
    while ((fin = client.tampon.indexOf("\r\n")) >= 0) {
        const QByteArray ligne = client.tampon.left(fin);
        client.tampon.remove(0, fin + 2);
        const QByteArray reponse = repondre(client, ligne);
        if (!reponse.isEmpty()) {
            client.socket->write(reponse + "\r\n");
            client.socket->flush();
        }
    }
}

QByteArray DemonParoleFactice::repondre(Client& client, const QByteArray& ligne) {
    if (client.recoitTexte) {
        if (ligne != ".") {
            // A line of text beginning with a dot comes with a second one.
            client.lignes << (ligne.startsWith("..") ? ligne.mid(1) : ligne);
            return {};
        }
        client.recoitTexte = false;
        QMutexLocker garde(&m_verrou);
        // Numbered across all clients, so a sentence's number is its index plus 1.
        const int numero = int(m_phrases.size()) + 1;
        m_phrases << Phrase{numero, client.lignes.join("\r\n"), client.priorite};
        // Appended under the same lock as the sentence, because readers match the two lists by
        // index.
        m_clientsDesPhrases << client.numero;
        client.lignes.clear();
        return "225-" + QByteArray::number(numero) + "\r\n225 OK MESSAGE QUEUED";
    }
    const QByteArray commande = ligne.toUpper();
    if (commande == "SPEAK") {
        client.recoitTexte = true;
        return "230 OK RECEIVING DATA";
    }
    if (commande.startsWith("SET SELF PRIORITY "))
        client.priorite = commande.mid(int(qstrlen("SET SELF PRIORITY "))).trimmed();
    // Whatever follows CANCEL, only this client's pending sentences are dropped. With MESSAGE,
    // PROGRESS, PROGRESS pending, all three are marked, then the third is restored. The
    // acknowledgement comes from the table below.
    if (commande.startsWith("CANCEL")) {
        QMutexLocker garde(&m_verrou);
        qsizetype progression = -1;
        for (qsizetype i = 0; i < m_phrases.size(); ++i) {
            Phrase& phrase = m_phrases[i];
            if (m_clientsDesPhrases.at(i) != client.numero || phrase.finie || phrase.annulee)
                continue;
            phrase.annulee = true;
            if (phrase.priorite == "PROGRESS")
                progression = i;
        }
        if (progression >= 0)
            m_phrases[progression].annulee = false;
    }
    if (commande == "HISTORY GET CLIENT_ID")
        return "249-" + QByteArray::number(client.numero) + "\r\n249 OK CLIENT ID SENT";
    // The first matching prefix wins, so the general "SET " must stay after the "SET SELF"
    // entries, or it would answer 299 in their place.
    for (const auto& [debut, reponse] : kReponses)
        if (commande.startsWith(debut))
            return reponse;
    return "300 ERR UNKNOWN COMMAND";
}

/*
 * Carries JSON frames between a websocket that lives on the network thread and callbacks that run
 * on the main thread. Orders go one way as queued calls to LienDirect; frames and losses come back
 * through FileDirect, a queue under one mutex, which DirectChat::vider empties in small batches.
 * Every connection has a generation number, raised on each connect and close, and anything stamped
 * with an older number is dropped, so a late event cannot touch the connection that replaced it.
 * When the queue is full the network thread blocks, so the main thread must wake it before waiting
 * for it.
 */
#include "chat/DirectChat.h"

#include "chat/FilReseauChat.h"
#include "platform/AdresseReseau.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QMutex>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWaitCondition>
#include <QWebSocket>

#include <deque>

// What waits for the main thread, shared by both sides. A frame or a loss, with the generation
// of the connection it belongs to.
struct FileDirect {
    struct Entree {
        qint64 generation = 0;
        std::optional<QJsonObject> objet; // none: the connection was lost
        int statut = 0;
        // Size of the frame in UTF-8 bytes, given back to the total when the entry is taken; 0 for
        // a loss.
        qint64 octets = 0;
    };
    QMutex verrou;
    // Woken when a frame leaves the queue, when the generation changes and when the owner goes:
    // the three events that can end a wait in livrer.
    QWaitCondition place;
    std::deque<Entree> entrees;
    // Counts frames alone: a loss sits in `entrees` without being counted here or in `octets`.
    qsizetype trames = 0;
    qint64 octets = 0;
    bool appelPrevu = false; // a call of DirectChat::vider is queued
    qint64 generation = 0;   // the main thread's current one
    bool abandon = false;    // the DirectChat is going
};

// The socket's side, on the network thread. One per DirectChat; it holds at most one socket.
class LienDirect : public QObject {
public:
    LienDirect(DirectChat* proprietaire, std::shared_ptr<FileDirect> file)
        : m_proprietaire(proprietaire), m_file(std::move(file)) {}

    // Runs on the network thread. The previous socket is dropped first without a report, then the
    // per-socket flags start afresh.
    void ouvrir(qint64 generation, const QNetworkRequest& demande, int delaiMs) {
        abandonner();
        m_generation = generation;
        m_connecte = false;
        m_signale = false;
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_socket->setMaxAllowedIncomingMessageSize(quint64(DirectChat::kTailleMax));
        m_socket->setMaxAllowedIncomingFrameSize(quint64(DirectChat::kTailleMax));
        // Each handler keeps the pointer it was connected for and compares it with m_socket, so a
        // signal from a socket already let go does nothing.
        QWebSocket* socket = m_socket;
        connect(socket, &QWebSocket::connected, this, [this, socket] {
            if (socket != m_socket)
                return;
            m_connecte = true;
            m_minuteur.stop();
            // Frames given during the handshake leave now, in the order they were given.
            for (const QString& trame : std::as_const(m_enAttente))
                m_socket->sendTextMessage(trame);
            m_enAttente.clear();
        });
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& texte) {
            if (socket == m_socket) {
                const QByteArray octets = texte.toUtf8();
                livrer(DirectChat::decoderTrame(octets), octets.size());
            }
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& octets) {
            if (socket == m_socket)
                livrer(DirectChat::decoderTrame(octets), octets.size());
        });
        connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this, socket](QAbstractSocket::SocketError) {
                    // Before the connection is up the error text may hold the HTTP status of a
                    // refusal; afterwards a loss has no status and counts as 0.
                    if (socket == m_socket)
                        perdre(m_connecte ? 0 : DirectChat::statutRefus(socket->errorString()));
                });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            if (socket == m_socket)
                perdre(0);
        });
        m_minuteur.setSingleShot(true);
        // The timer outlives the sockets: without this, each new connection would add one more
        // timeout handler to those of the earlier ones.
        m_minuteur.disconnect();
        connect(&m_minuteur, &QTimer::timeout, this, [this] {
            // The delay covers the handshake alone; running out is reported as a loss with status
            // 0.
            if (m_socket && !m_connecte)
                perdre(0);
        });
        m_minuteur.start(delaiMs);
        socket->open(demande);
    }

    void envoyer(qint64 generation, const QString& trame) {
        // A frame meant for an earlier connection, or arriving after the loss, is dropped rather
        // than sent on the wrong socket.
        if (!m_socket || generation != m_generation)
            return;
        if (m_connecte)
            m_socket->sendTextMessage(trame);
        else
            m_enAttente.append(trame);
    }

    // A requested close is silent: m_socket is cleared and the signals are cut before close(), so
    // perdre does not run and no loss reaches the owner.
    void fermer() {
        if (m_socket) {
            QWebSocket* socket = m_socket;
            m_socket = nullptr;
            socket->disconnect(this);
            socket->close(QWebSocketProtocol::CloseCodeNormal);
            socket->deleteLater();
        }
        m_minuteur.stop();
        m_enAttente.clear();
    }

private:
    void abandonner() { fermer(); }

    // Runs inside the socket's own reading: while this waits for room, nothing more is read
    // from the server, whose sending then stops on TCP's flow control.
    void livrer(const std::optional<QJsonObject>& objet, qint64 octets) {
        // Text that is not a JSON object is skipped, and the connection stays open.
        if (!objet)
            return;
        QMutexLocker verrou(&m_file->verrou);
        // The limits are tested before the frame is added, so the byte total may pass its limit by
        // one frame. The wait ends every 100 ms to look at enArret() again, since a stop of the
        // thread need not wake `place`.
        while (!m_file->abandon && m_file->generation == m_generation && !FilReseauChat::enArret() &&
               (m_file->trames >= DirectChat::kTramesEnAttente || m_file->octets >= DirectChat::kOctetsEnAttente))
            m_file->place.wait(&m_file->verrou, 100);
        if (m_file->abandon || m_file->generation != m_generation)
            return; // closed or replaced meanwhile: the frame is of no use
        m_file->entrees.push_back({m_generation, *objet, 0, octets});
        ++m_file->trames;
        m_file->octets += octets;
        appeler(verrou);
    }

    // One call of DirectChat::vider at a time is queued; it takes what came meanwhile.
    void appeler(QMutexLocker<QMutex>& verrou) {
        if (m_file->appelPrevu)
            return;
        m_file->appelPrevu = true;
        // Released before posting, so the main thread does not find the lock still held when it
        // starts vider.
        verrou.unlock();
        DirectChat* proprietaire = m_proprietaire;
        QMetaObject::invokeMethod(
            proprietaire, [proprietaire] { proprietaire->vider(); }, Qt::QueuedConnection);
    }

    // Reported once per socket; the socket is dropped (frames not yet sent go with it).
    void perdre(int statut) {
        // An error is often followed by `disconnected` for the same socket; the first one reported
        // wins, and it carries the status if there is one.
        if (m_signale)
            return;
        m_signale = true;
        QWebSocket* socket = m_socket;
        m_socket = nullptr;
        m_minuteur.stop();
        m_enAttente.clear();
        if (socket) {
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
        // After the frames already waiting, never held back.
        QMutexLocker verrou(&m_file->verrou);
        m_file->entrees.push_back({m_generation, std::nullopt, statut, 0});
        appeler(verrou);
    }

    DirectChat* m_proprietaire;
    std::shared_ptr<FileDirect> m_file;
    QPointer<QWebSocket> m_socket;
    QTimer m_minuteur{this};
    QStringList m_enAttente;
    qint64 m_generation = 0;
    bool m_connecte = false;
    bool m_signale = false;
};

DirectChat::DirectChat(QString adresseServeur, QObject* parent)
    : QObject(parent), m_adresse(std::move(adresseServeur)), m_file(std::make_shared<FileDirect>()) {
    // The link is built on the network thread so that its timer and sockets belong there. The
    // blocking call means m_lien is set when the constructor returns; made from the network thread
    // itself, it would deadlock.
    QObject* contexte = FilReseauChat::contexteDirect();
    QMetaObject::invokeMethod(
        contexte,
        [this, contexte] {
            m_lien = new LienDirect(this, m_file);
            m_lien->setParent(contexte);
        },
        Qt::BlockingQueuedConnection);
}

DirectChat::~DirectChat() {
    {
        // A frame waiting for room gives up at once.
        QMutexLocker verrou(&m_file->verrou);
        // Must come before the blocking call below: a livrer still waiting for room would hold the
        // network thread while this thread waits for it.
        m_file->abandon = true;
        m_file->place.wakeAll();
    }
    // Once this returns the live thread holds nothing that could call back into this object.
    if (FilReseauChat::arrete())
        return; // the thread's objects went with it
    LienDirect* lien = m_lien;
    QMetaObject::invokeMethod(
        FilReseauChat::contexteDirect(),
        [lien] {
            lien->fermer();
            delete lien;
        },
        Qt::BlockingQueuedConnection);
}

std::optional<QUrl> DirectChat::adresseDirect(const QString& base, const QString& salon, bool invisible) {
    // The address is checked in its http form, before the scheme is changed.
    const QUrl http(base + QStringLiteral("/api/direct"), QUrl::StrictMode);
    if (base.isEmpty() || !adresseReseauAcceptable(http))
        return std::nullopt;
    QString texte = base;
    // Only the scheme is replaced: mid(5) drops "https" and mid(4) drops "http", keeping
    // everything from the colon on.
    if (http.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        texte = QStringLiteral("wss") + texte.mid(5);
    else
        texte = QStringLiteral("ws") + texte.mid(4);
    // Encoding keeps the room name inside its parameter: "a&b" becomes "a%26b" instead of starting
    // a second one.
    texte += QStringLiteral("/api/direct?salon=") + QString::fromLatin1(QUrl::toPercentEncoding(salon));
    if (invisible)
        texte += QStringLiteral("&invisible=1");
    const QUrl adresse = QUrl::fromEncoded(texte.toLatin1(), QUrl::StrictMode);
    if (!adresse.isValid())
        return std::nullopt;
    return adresse;
}

std::optional<QJsonObject> DirectChat::decoderTrame(const QByteArray& octets) {
    if (octets.size() > kTailleMax)
        return std::nullopt;
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(octets, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// "Unhandled http status code: 403" gives 403; a text without that phrase gives 0, meaning no
// known status.
int DirectChat::statutRefus(const QString& texteErreur) {
    // Qt 6.4 gives a refused handshake's status only in its (untranslated) error text.
    static const QRegularExpression motif(QStringLiteral("Unhandled http status code: (\\d{3})"));
    const QRegularExpressionMatch trouve = motif.match(texteErreur);
    return trouve.hasMatch() ? trouve.captured(1).toInt() : 0;
}

void DirectChat::connecter(const QString& jeton, const QString& salon, bool invisible) {
    fermer();
    const qint64 generation = ++m_generation;
    changerGeneration(generation);
    const auto adresse = adresseDirect(m_adresse, salon, invisible);
    // With no usable address nothing is opened and surCoupure is not called; m_tache stays false,
    // so envoyer ignores its frames.
    if (!adresse)
        return;
    QNetworkRequest demande(*adresse);
    demande.setRawHeader("Authorization", "Bearer " + jeton.toUtf8());
    demande.setRawHeader("User-Agent", "corvelune");
    m_tache = true;
    LienDirect* lien = m_lien;
    const int delai = m_delaiConnexionMs;
    // Opening, sending and closing are all queued to the same object, so they run there in the
    // order they were asked for.
    QMetaObject::invokeMethod(
        lien, [lien, generation, demande, delai] { lien->ouvrir(generation, demande, delai); }, Qt::QueuedConnection);
}

void DirectChat::envoyer(const QJsonObject& objet) {
    if (!m_tache)
        return;
    const QString trame = QString::fromUtf8(QJsonDocument(objet).toJson(QJsonDocument::Compact));
    LienDirect* lien = m_lien;
    const qint64 generation = m_generation;
    QMetaObject::invokeMethod(
        lien, [lien, generation, trame] { lien->envoyer(generation, trame); }, Qt::QueuedConnection);
}

void DirectChat::fermer() {
    // Raised even when no connection is active, so entries still waiting from a lost one are
    // discarded too.
    changerGeneration(++m_generation);
    if (!m_tache)
        return;
    m_tache = false;
    LienDirect* lien = m_lien;
    QMetaObject::invokeMethod(
        lien, [lien] { lien->fermer(); }, Qt::QueuedConnection);
}

void DirectChat::changerGeneration(qint64 generation) {
    QMutexLocker verrou(&m_file->verrou);
    m_file->generation = generation;
    // What waited belongs to the old connection: dropped now, and its reader stops waiting.
    std::erase_if(m_file->entrees, [generation](const FileDirect::Entree& e) { return e.generation != generation; });
    // Counted again from what is left, so the totals match the queue whatever was erased.
    m_file->trames = 0;
    m_file->octets = 0;
    for (const FileDirect::Entree& e : m_file->entrees)
        if (e.objet) {
            ++m_file->trames;
            m_file->octets += e.octets;
        }
    m_file->place.wakeAll();
}

void DirectChat::vider() {
    // A few per turn: timers, keys and painting get their turn between them.
    constexpr int kParTour = 32;
    QPointer<DirectChat> garde(this);
    for (int n = 0; n < kParTour; ++n) {
        FileDirect::Entree entree;
        {
            QMutexLocker verrou(&m_file->verrou);
            if (m_file->entrees.empty()) {
                // Cleared under the same lock that saw the queue empty: an entry added just after
                // finds it false and queues a new call, so none is left behind.
                m_file->appelPrevu = false;
                return;
            }
            entree = std::move(m_file->entrees.front());
            m_file->entrees.pop_front();
            if (entree.objet) {
                --m_file->trames;
                m_file->octets -= entree.octets;
                m_file->place.wakeAll();
            }
        }
        // perdre queues its loss without checking the generation, so one from a replaced socket
        // can still arrive; handled here, it would clear m_tache for the new connection.
        if (entree.generation != m_generation)
            continue;
        if (entree.objet) {
            if (surDonnees)
                surDonnees(*entree.objet);
        } else {
            // Set before the callback, which may call connecter at once. The lock is already
            // released and the entry moved out, so the callback can also call fermer.
            m_tache = false;
            // 101 is HTTP's Switching Protocols, not a refusal, so it is passed on as a plain
            // loss.
            if (surCoupure)
                surCoupure(entree.statut == 101 ? 0 : entree.statut);
        }
        // The callback may have deleted this object; no member may be touched after that.
        if (!garde)
            return;
    }
    // appelPrevu stays true here, so the network thread adds no second call. With 100 entries
    // waiting, three turns take 32 each and the fourth takes 4, then finds the queue empty.
    QMetaObject::invokeMethod(this, &DirectChat::vider, Qt::QueuedConnection);
}

#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class LienDirect;
struct FileDirect;

// The chat's live channel: one WebSocket to "/api/direct". Its socket lives on the chat's live
// channel thread, where frames are decoded (JSON objects only); they reach `surDonnees` here, on
// the main thread, one at a time and in order, tagged with the connection's generation so that
// nothing of an older connection ever arrives after `connecter` or `fermer`. A loss calls
// `surCoupure` with the HTTP status of a refused handshake, 0 for anything else.
//
// Flow control: at most kTramesEnAttente frames (kOctetsEnAttente bytes) wait for the main
// thread; past that the socket is not read until the main thread has handled some, so that a
// server sending faster than the window can follow is held back by TCP instead of filling the
// memory. The main thread takes the waiting frames a few at a time, its timers and keys between.
class DirectChat : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectChat)

public:
    static constexpr qint64 kTailleMax = 1024 * 1024;
    static constexpr int kDelaiConnexionMs = 60000;
    static constexpr qsizetype kTramesEnAttente = 256;
    static constexpr qint64 kOctetsEnAttente = 4 * kTailleMax;

    explicit DirectChat(QString adresseServeur, QObject* parent = nullptr);
    ~DirectChat() override;

    // Closes any current connection, then opens a new one. A failure shows later as `surCoupure`.
    void connecter(const QString& jeton, const QString& salon, bool invisible);
    // One text frame; kept until the socket is connected, dropped when it fails.
    void envoyer(const QJsonObject& objet);
    // Closes (code 1000) and silences every callback still pending.
    void fermer();
    bool estConnecte() const { return m_tache; }
    qint64 generation() const { return m_generation; }

    std::function<void(const QJsonObject&)> surDonnees;
    std::function<void(int)> surCoupure;

    // The channel's address: wss for an https base (ws for http on this machine only), the room
    // code fully percent-encoded. Nothing when the base is not acceptable.
    static std::optional<QUrl> adresseDirect(const QString& base, const QString& salon, bool invisible);
    // A frame's bytes as a JSON object; nothing for invalid JSON or another top-level value.
    static std::optional<QJsonObject> decoderTrame(const QByteArray& octets);
    // The status of a refused handshake, read from the socket's error text; 0 when none.
    static int statutRefus(const QString& texteErreur);

    // Shorter bound until "connected", for tests.
    void definirDelaiConnexion(int ms) { m_delaiConnexionMs = ms; }

private:
    friend class LienDirect;
    // Hands the waiting frames and losses to the closures, a few per turn of the event loop.
    void vider();
    void changerGeneration(qint64 generation);

    QString m_adresse;
    std::shared_ptr<FileDirect> m_file;
    LienDirect* m_lien = nullptr;
    qint64 m_generation = 0;
    bool m_tache = false;
    int m_delaiConnexionMs = kDelaiConnexionMs;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MoteurChatFactice;
class QThread;

// The chat server, played for tests: HTTP and the live channel's WebSocket on one 127.0.0.1
// port, served from a thread of its own so that a client blocking the test's thread is still
// answered. Every method may be called from any thread.
//
// It keeps a small model of the real server (accounts, e-mail codes with their remaining
// tries, session tokens; an unknown token is answered 401 "session_expiree"), records every
// request and every frame the client sends, and can be scripted: any answer for a method and
// path, a refused or silent channel handshake, frames pushed (text, binary, bursts), a TCP drop
// or a close.
//
//     ServeurChatFactice serveur;
//     const QString jeton = serveur.ajouterCompte({"ana@exemple.fr", "MotDePasse1", "Ana"});
//     ServeurChat client(serveur.adresse());
//     client.requete("GET", "/api/compte", {}, jeton);
class ServeurChatFactice {
public:
    struct Requete {
        QByteArray methode;
        QByteArray cible;                      // path and query as sent
        QString chemin;                        // path alone
        QHash<QByteArray, QByteArray> entetes; // names in lower case
        QJsonObject corps;
    };
    struct Reponse {
        int statut = 200;
        QByteArray corps;
        int delaiMs = 0;
        QList<QPair<QByteArray, QByteArray>> entetes;

        Reponse(int s = 200, QByteArray c = {}, int d = 0, QList<QPair<QByteArray, QByteArray>> e = {})
            : statut(s), corps(std::move(c)), delaiMs(d), entetes(std::move(e)) {}
    };
    struct Compte {
        QString email;
        QString motDePasse;
        QString pseudo;
        bool verifie = true;
        QString role;
        QJsonObject autres; // more members of "compte" ("conservationJours", "refusePrives"…)

        Compte(QString e = {}, QString m = {}, QString p = {}, bool v = true, QString r = {}, QJsonObject a = {})
            : email(std::move(e)), motDePasse(std::move(m)), pseudo(std::move(p)), verifie(v), role(std::move(r)),
              autres(std::move(a)) {}
    };

    ServeurChatFactice();
    ~ServeurChatFactice();
    ServeurChatFactice(const ServeurChatFactice&) = delete;
    ServeurChatFactice& operator=(const ServeurChatFactice&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString adresse() const;

    // Every later request with this method and path gets this answer, before the model.
    void repondre(const QByteArray& methode, const QString& chemin, const Reponse& reponse);
    void oublierReponses();
    // The list a listing endpoint answers with, by its member name ("messages" of the moderation's
    // room messages, canned: m1 by c-bob, m2 by c-cleo, m3 without account; "conversations" and
    // "bloques" of "/api/prives", empty at first; "signalements": s1 on Bob's m1 pending, s2 on
    // a private message, handled, its author excluded; "bannissements": b1 Bob's until 2030,
    // b2 ended without account, b3 Zed's permanent; "demandes": d1 Bob to Robert; "comptes":
    // Bob, Zed excluded until 2030, Modo online, "a&b c" excluded for ever, filtered by the
    // decoded "recherche"; a closed report leaves its list; the summary counts the pending reports and the requests).
    // The account settings, password change, deletion and log-out act on the model (a wrong password:
    // "mot_de_passe_faux"). The moderation endpoints answer 403 "interdit" to an account whose role is not "modo"; the
    // actions (report, deletions, blocking, exclusion) answer ok and are recorded.
    void definirListe(const QString& nom, const QJsonArray& liste);
    QList<Requete> requetes() const;
    QList<Requete> requetes(const QString& chemin) const;
    void viderJournal();

    // The model. A verified account gets a session token at once (returned).
    QString ajouterCompte(const Compte& compte);
    std::optional<Compte> compte(const QString& email) const;
    // The e-mail code now valid for an address ("123456" unless set), and its tries.
    void definirCode(const QString& email, const QString& code, int essais);
    QStringList jetons() const;
    void revoquerJetons();

    // The live channel. A refusal status other than 0 answers the handshake with it.
    void refuserDirect(int statut);
    // The handshake is read and never answered.
    void upgradeSilencieux(bool silencieux);
    // Each query string of a channel handshake received, in order.
    QStringList requetesDirect() const;
    // Frames the client sent, decoded, in order.
    QList<QJsonObject> tramesClient() const;
    int connexionsDirect() const;
    // Frames to every open channel socket, in order.
    void pousser(const QByteArray& trame, bool binaire = false);
    void pousserRafale(const QList<QByteArray>& trames);
    // Frames made of `modele` and a growing "n" (0, 1, 2…) to every open socket, as fast as each
    // client reads them, until called with an empty object; the number sent so far.
    void inonder(const QJsonObject& modele);
    qint64 tramesInondation() const;
    void couperTcp();
    void fermerDirect(int code = 1000);
    // Sent to each new channel socket once it is open (the server's welcome).
    void definirAccueil(std::function<QList<QByteArray>(const QString& jeton, const QString& requete)> accueil);
    // Run for each client frame; the frames returned go back to every open socket.
    void definirReaction(std::function<QList<QByteArray>(const QJsonObject& trame)> reaction);

private:
    friend class MoteurChatFactice;
    struct Etat;

    std::unique_ptr<Etat> m_etat;
    QThread* m_fil = nullptr;
    MoteurChatFactice* m_moteur = nullptr;
    quint16 m_port = 0;
};

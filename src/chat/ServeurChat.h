#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One answer of the chat server: the HTTP status (0 when no HTTP answer came) and the body when
// it was a JSON object (empty otherwise: no body, not JSON, another top-level value, too big).
struct ReponseChat {
    int statut = 0;
    QJsonObject json;
};

// The client of the chat and account server's JSON interface. Each request blocks its caller
// until the answer, or 25 seconds at most, without running an event loop: no frame, timer or
// key is handled meanwhile. The transfer itself runs on the chat's network thread. Any thread
// may call it.
//
//     const ServeurChat serveur(ServeurChat::adresseParDefaut());
//     const ReponseChat reponse = serveur.requete("POST", "/api/connexion", objet);
//     if (!ServeurChat::succes(reponse))
//         informer(titre, ServeurChat::texteErreur(reponse));
class ServeurChat {
public:
    static constexpr int kAttenteMs = 25000;
    static constexpr int kDelaiTransfertMs = 20000;
    static constexpr qint64 kCorpsMax = 4 * 1024 * 1024;

    // `adresse`: the base address (scheme and host, no trailing slash). Empty: not configured.
    explicit ServeurChat(QString adresse = adresseParDefaut());

    // The build settings CORVELUNE_ADRESSE_SERVEUR, CORVELUNE_ADRESSE_REGLES (empty: the base
    // followed by "/regles-du-chat.html") and CORVELUNE_ADRESSE_SUPPORT (may be empty).
    static QString adresseParDefaut();
    static QString adresseReglesParDefaut();
    static QString adresseSupportParDefaut();

    const QString& adresse() const { return m_adresse; }
    bool estConfigure() const { return !m_adresse.isEmpty(); }

    // `chemin` begins with "/" and carries its query, values already percent-encoded. A base
    // that is not https (or http to this machine) gives statut 0 without any traffic.
    ReponseChat requete(const QString& methode, const QString& chemin,
                        const std::optional<QJsonObject>& corps = std::nullopt,
                        const std::optional<QString>& jeton = std::nullopt) const;

    // Shorter bounds, for tests.
    void definirDelais(int attenteMs, int delaiTransfertMs) {
        m_attenteMs = attenteMs;
        m_delaiTransfertMs = delaiTransfertMs;
    }

    // A reply from an HTTP status and the body received (nothing on a transport error): the body
    // counts only when it is a JSON object.
    static ReponseChat lireReponse(int statut, const std::optional<QByteArray>& corps);

    // The reply envelope.
    static bool succes(const ReponseChat& reponse);
    static QString codeErreur(const ReponseChat& reponse);
    static QJsonObject detailErreur(const ReponseChat& reponse);
    // The user's sentence for a failed reply, translated.
    static QString texteErreur(const ReponseChat& reponse);
    // The sentence for the five private-message codes; nothing for any other code.
    static std::optional<QString> texteErreurPrive(const QString& code);
    // What an excluded or banned user reads: "jusqua" and "motif" of `detail`.
    static QString texteExclusion(const QJsonObject& detail, const QString& code);
    // The moderator console's wording of a decision on a report.
    static QString texteDecision(const QString& decision);
    // A date sent by the server: "2024-03-05T10:20:30.123Z", with "Z" or a numeric offset.
    static std::optional<QDateTime> dateServeur(const QJsonValue& valeur);

private:
    QString m_adresse;
    int m_attenteMs = kAttenteMs;
    int m_delaiTransfertMs = kDelaiTransfertMs;
};

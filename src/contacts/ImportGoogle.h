#pragma once

#include "contacts/ParametresGoogle.h"
#include "settings/Contact.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

// Why a Google import failed, as the user is told.
struct ErreurGoogle {
    enum class Cas {
        reponse,      // Google answered with an error or an unusable reply; `texte` says which
        annule,       // the browser came back without this import's state or without a code
        delaiDepasse, // the browser did not come back in time
        serveurLocal, // the loopback listener or the authorisation address could not be prepared
        refus,        // the user did not grant access
        moteurAbsent, // one of corvelune's own files (its security engine) is missing or damaged
    };
    Cas cas = Cas::reponse;
    QString texte;
};

// The user text of a failure (translated).
QString messageErreurGoogle(const ErreurGoogle& erreur);

// How an import ended: the contacts, or a Google failure, or a transport error of a request.
struct IssueImportGoogle {
    QList<Contact> contacts;
    std::optional<ErreurGoogle> erreur;
    std::optional<QNetworkReply::NetworkError> transport;
    bool reussie() const { return !erreur && !transport; }
};
Q_DECLARE_METATYPE(IssueImportGoogle)

// One import of the user's Google contacts: OAuth 2.0 for a desktop program (authorisation code
// with PKCE, redirect to a listener on 127.0.0.1), then the People API listing page by page, then
// the token's revocation. Everything runs on the thread that made it, driven by signals; the
// user signs in in the browser and the password never reaches the program. The access token
// lives in memory only, for one import.
//
//     auto* import = new ImportGoogle(ParametresGoogle::construction(), reseau, this);
//     connect(import, &ImportGoogle::termine, this, [](const IssueImportGoogle& issue) { ... });
//     import->importer();
//
// The revocation runs on `reseau`, which must outlive the import so that it goes out even when
// the import object is destroyed first. Destroying the import stops its listener and abandons
// its other requests; `termine` is then never emitted.
class ImportGoogle : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportGoogle)

public:
    // The read-only contacts scope.
    static const QString kPortee;
    // A line of the browser's request is read up to this size or this long, then answered.
    static constexpr qsizetype kRequeteMax = 64 * 1024;
    static constexpr int kDelaiRequeteMs = 5000;
    static constexpr int kConnexionsMax = 8;
    static constexpr int kDelaiTransfertMs = 60 * 1000;
    static constexpr qint64 kJetonMax = 64 * 1024;
    static constexpr qint64 kPageMax = 32LL * 1024 * 1024;
    // Twice the largest account Google allows (25 000 contacts) at 1 000 per page.
    static constexpr int kPagesMax = 50;

    struct Pkce {
        QString verificateur; // 43 characters
        QString defi;         // 43 characters: SHA-256 of the verifier
        QString etat;         // 22 characters
    };

    ImportGoogle(ParametresGoogle parametres, QNetworkAccessManager* reseau, QObject* parent = nullptr);
    ~ImportGoogle() override;

    // Whether this build offers the import.
    static bool disponible();

    // Starts the one import of this object; `termine` follows, exactly once.
    void importer();
    // The listener's port while it listens, else 0.
    quint16 port() const;

    // The pieces, pure, for tests and the fuzzer.
    static QString base64URL(const QByteArray& octets);
    static std::optional<Pkce> valeursPkce();
    static QUrl adresseAutorisation(const ParametresGoogle& parametres, const QString& redirection, const QString& defi,
                                    const QString& etat);
    // The parameters of a browser's request to the listener, or nothing when it gets 404
    // (not a GET of "/" or "" with a query).
    static std::optional<QHash<QString, QString>> analyserRequete(const QByteArray& octets);
    // The whole HTTP reply: head and page.
    static QByteArray reponseHttp(const QByteArray& statut, const QString& texte);
    // An "application/x-www-form-urlencoded" body, fields sorted by name.
    static QByteArray formulaire(const QMap<QString, QString>& champs);

signals:
    void termine(const IssueImportGoogle& issue);

private:
    enum class Etape { attente, autorisation, jeton, liste, fini };

    bool demarrer();
    void arreter();
    void nouvelleConnexion();
    void traiterRequete(QTcpSocket* connexion);
    void livrerRetour(const std::optional<QHash<QString, QString>>& parametres);
    void verifierRetour();
    void echangerCode(const QString& code);
    void lirePage(const std::optional<QString>& jetonPage);
    void revoquer();
    void finir(IssueImportGoogle issue);
    QNetworkReply* envoyer(QNetworkReply* reponse, qint64 tailleMax,
                           std::function<void(QNetworkReply*, const QByteArray&, bool coupe)> suite);

    ParametresGoogle m_parametres;
    QPointer<QNetworkAccessManager> m_reseau;
    Etape m_etape = Etape::attente;
    Pkce m_pkce;
    QString m_redirection;
    QTcpServer* m_ecoute = nullptr;
    // Connections still being read, with what they sent so far.
    QSet<QTcpSocket*> m_connexions;
    QHash<QTcpSocket*, QByteArray> m_tampons;
    QTimer m_attente;
    bool m_attenteCommencee = false;
    // The first outcome of the wait for the browser: its parameters, or nothing for the time-out.
    std::optional<std::optional<QHash<QString, QString>>> m_retourRecu;
    QPointer<QNetworkReply> m_requete;
    QString m_jeton;
    QList<Contact> m_contacts;
    QSet<QString> m_jetonsPage;
    int m_pages = 0;
};

#pragma once

// The settings model: sites, contacts, the start-up password and the vault (16 JSON keys).
//   Configuration c;                       // the defaults (no file read yet)
//   c.sites.append({"Nom", "https://exemple.fr"});
//   QByteArray json = c.versTexteJson();    // pretty-printed, keys sorted
//   std::optional<Configuration> lue = lireConfiguration(chemin);  // nothing: unreadable or not an object
// Every known key falls back to its default on its own when missing, null or of another type;
// unknown keys are ignored. Changes reach the disk only through Reglages::sauvegarderConfiguration.

#include "settings/Contact.h"
#include "settings/Site.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

struct Configuration {
    QList<Site> sites;
    QList<Contact> contacts;
    QString salt;
    QString password;
    QString recovery_salt;
    QString recovery_hash;
    bool require_password_on_startup = true;
    std::optional<QString> scheme;
    bool sans_mot_de_passe = false;
    bool reposer_question = false;
    QString coffre;
    QString coffre_sel_mdp;
    QString coffre_mdp;
    QString coffre_sel_recup;
    QString coffre_recup;
    QString coffre_contacts;

    // `salt` and `password` are both non-empty.
    bool motDePasseDefini() const;
    // A password is defined, or the user chose to go without one.
    bool choixMotDePasseFait() const;
    // Sealed lists are present (sites or contacts).
    bool coffrePresent() const;
    // Sealed lists without a password, or with the question flag set: changed outside the program.
    bool configurationAlteree() const;
    // `scheme` is "pbkdf2".
    bool schemaPbkdf2() const;
    // Clears the password and recovery-key hashes; the scheme becomes the one a next password
    // gets. The flags and the vault are left to the caller.
    void oublierMotDePasse();

    // All 16 keys ("scheme" only when present).
    QJsonObject versJson() const;
    // The file's text: pretty-printed JSON with sorted keys.
    QByteArray versTexteJson() const;
    static Configuration depuisJson(const QJsonObject& objet);
    // Nothing when the bytes are not JSON or their top level is not an object.
    static std::optional<Configuration> depuisTexteJson(const QByteArray& contenu);

    bool operator==(const Configuration&) const = default;
};

// Reads and decodes a settings file; nothing when it cannot be read or decoded.
std::optional<Configuration> lireConfiguration(const QString& chemin);

// The lists as JSON arrays; an entry that cannot be read is skipped, the others are kept.
QJsonArray sitesVersJson(const QList<Site>& sites);
QList<Site> sitesDepuisJson(const QJsonArray& tableau);
QJsonArray contactsVersJson(const QList<Contact>& contacts);
QList<Contact> contactsDepuisJson(const QJsonArray& tableau);
// The same lists as compact JSON text, the bytes QJsonDocument(…).toJson(Compact) gives, written
// without building the arrays (a sealed list of thousands of sites is written at every save).
QByteArray sitesEnTexteJson(const QList<Site>& sites);
QByteArray contactsEnTexteJson(const QList<Contact>& contacts);
// The sites of a JSON array text, as sitesDepuisJson reads the parsed array; nothing when the
// text is not a JSON array.
std::optional<QList<Site>> sitesDepuisTexteJson(const QByteArray& texte);

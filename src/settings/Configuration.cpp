#include "settings/Configuration.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
// Far above any real settings file (10 000 sites take about 1 MB); refuses absurd input
// before it is read into memory.
constexpr qint64 kTailleMaximale = 64LL * 1024 * 1024;

QString texte(const QJsonObject& objet, const char* cle) {
    const QJsonValue valeur = objet.value(QLatin1String(cle));
    return valeur.isString() ? valeur.toString() : QString();
}

bool booleen(const QJsonObject& objet, const char* cle, bool parDefaut) {
    const QJsonValue valeur = objet.value(QLatin1String(cle));
    return valeur.isBool() ? valeur.toBool() : parDefaut;
}
} // namespace

bool Configuration::motDePasseDefini() const {
    return !salt.isEmpty() && !password.isEmpty();
}

bool Configuration::choixMotDePasseFait() const {
    return motDePasseDefini() || sans_mot_de_passe;
}

bool Configuration::coffrePresent() const {
    return !coffre.isEmpty() || !coffre_contacts.isEmpty();
}

bool Configuration::configurationAlteree() const {
    return coffrePresent() && (!motDePasseDefini() || reposer_question);
}

bool Configuration::schemaPbkdf2() const {
    return scheme && *scheme == QLatin1String("pbkdf2");
}

void Configuration::oublierMotDePasse() {
    salt.clear();
    password.clear();
    recovery_salt.clear();
    recovery_hash.clear();
    scheme = QStringLiteral("pbkdf2");
}

QJsonArray sitesVersJson(const QList<Site>& sites) {
    QJsonArray tableau;
    for (const Site& site : sites)
        tableau.append(site.versJson());
    return tableau;
}

QList<Site> sitesDepuisJson(const QJsonArray& tableau) {
    QList<Site> sites;
    sites.reserve(tableau.size());
    for (const QJsonValue& valeur : tableau)
        if (auto site = Site::depuisJson(valeur))
            sites.append(std::move(*site));
    return sites;
}

QJsonArray contactsVersJson(const QList<Contact>& contacts) {
    QJsonArray tableau;
    for (const Contact& contact : contacts)
        tableau.append(contact.versJson());
    return tableau;
}

QList<Contact> contactsDepuisJson(const QJsonArray& tableau) {
    QList<Contact> contacts;
    contacts.reserve(tableau.size());
    for (const QJsonValue& valeur : tableau)
        if (auto contact = Contact::depuisJson(valeur))
            contacts.append(std::move(*contact));
    return contacts;
}

QJsonObject Configuration::versJson() const {
    QJsonObject objet;
    objet.insert(QStringLiteral("sites"), sitesVersJson(sites));
    objet.insert(QStringLiteral("contacts"), contactsVersJson(contacts));
    objet.insert(QStringLiteral("salt"), salt);
    objet.insert(QStringLiteral("password"), password);
    objet.insert(QStringLiteral("recovery_salt"), recovery_salt);
    objet.insert(QStringLiteral("recovery_hash"), recovery_hash);
    objet.insert(QStringLiteral("require_password_on_startup"), require_password_on_startup);
    if (scheme)
        objet.insert(QStringLiteral("scheme"), *scheme);
    objet.insert(QStringLiteral("sans_mot_de_passe"), sans_mot_de_passe);
    objet.insert(QStringLiteral("reposer_question"), reposer_question);
    objet.insert(QStringLiteral("coffre"), coffre);
    objet.insert(QStringLiteral("coffre_sel_mdp"), coffre_sel_mdp);
    objet.insert(QStringLiteral("coffre_mdp"), coffre_mdp);
    objet.insert(QStringLiteral("coffre_sel_recup"), coffre_sel_recup);
    objet.insert(QStringLiteral("coffre_recup"), coffre_recup);
    objet.insert(QStringLiteral("coffre_contacts"), coffre_contacts);
    return objet;
}

namespace {
// A text as Qt's JSON writer puts it between its quotes. Printable ASCII and characters beyond
// it are written here (UTF-8, unescaped, as Qt does); anything else (quotes, backslashes,
// control characters, surrogates) goes through Qt's own writer, so the bytes never differ.
void ajouterTexteJson(QByteArray& sortie, const QString& texte) {
    sortie += '"';
    bool simple = true;
    bool ascii = true;
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\' || u == 0x7F || c.isSurrogate()) {
            simple = false;
            break;
        }
        ascii = ascii && u < 0x80;
    }
    if (simple && ascii) {
        // Most addresses and many names: one byte per character, no intermediate copy.
        const qsizetype debut = sortie.size();
        sortie.resize(debut + texte.size());
        char* octet = sortie.data() + debut;
        for (QChar c : texte)
            *octet++ = char(c.unicode());
    } else if (simple) {
        sortie += texte.toUtf8();
    } else {
        // ["…"] in compact form: the text between the first two and the last two bytes.
        const QByteArray seul = QJsonDocument(QJsonArray{texte}).toJson(QJsonDocument::Compact);
        sortie.append(seul.constData() + 2, seul.size() - 4);
    }
    sortie += '"';
}

// The sites array as Qt's indented writer lays it out at the top level (one object per site,
// keys "name" then "url"), without building a JSON object for each of a large list.
void ajouterSitesJson(QByteArray& sortie, const QList<Site>& sites) {
    sortie += "    \"sites\": [\n";
    for (qsizetype i = 0; i < sites.size(); ++i) {
        sortie += "        {\n            \"name\": ";
        ajouterTexteJson(sortie, sites.at(i).name);
        sortie += ",\n            \"url\": ";
        ajouterTexteJson(sortie, sites.at(i).url);
        sortie += i + 1 < sites.size() ? "\n        },\n" : "\n        }\n";
    }
    sortie += "    ]\n}\n";
}
} // namespace

QByteArray Configuration::versTexteJson() const {
    // QJsonObject keeps its keys sorted, which gives the file its fixed key order; "sites" is
    // the last key, so every other key is written by Qt and the sites are laid after them.
    Configuration sansSites = *this;
    sansSites.sites.clear();
    QByteArray texte = QJsonDocument(sansSites.versJson()).toJson(QJsonDocument::Indented);
    static constexpr char kFin[] = "    \"sites\": [\n    ]\n}\n";
    if (!texte.endsWith(kFin))
        return QJsonDocument(versJson()).toJson(QJsonDocument::Indented);
    texte.chop(qsizetype(sizeof(kFin)) - 1);
    qsizetype taille = texte.size() + 32;
    for (const Site& site : sites)
        taille += 64 + site.name.size() + site.url.size();
    texte.reserve(taille);
    ajouterSitesJson(texte, sites);
    return texte;
}

Configuration Configuration::depuisJson(const QJsonObject& objet) {
    Configuration c;
    c.sites = sitesDepuisJson(objet.value(QStringLiteral("sites")).toArray());
    c.contacts = contactsDepuisJson(objet.value(QStringLiteral("contacts")).toArray());
    c.salt = texte(objet, "salt");
    c.password = texte(objet, "password");
    c.recovery_salt = texte(objet, "recovery_salt");
    c.recovery_hash = texte(objet, "recovery_hash");
    c.require_password_on_startup = booleen(objet, "require_password_on_startup", true);
    const QJsonValue schema = objet.value(QStringLiteral("scheme"));
    if (schema.isString())
        c.scheme = schema.toString();
    c.sans_mot_de_passe = booleen(objet, "sans_mot_de_passe", false);
    c.reposer_question = booleen(objet, "reposer_question", false);
    c.coffre = texte(objet, "coffre");
    c.coffre_sel_mdp = texte(objet, "coffre_sel_mdp");
    c.coffre_mdp = texte(objet, "coffre_mdp");
    c.coffre_sel_recup = texte(objet, "coffre_sel_recup");
    c.coffre_recup = texte(objet, "coffre_recup");
    c.coffre_contacts = texte(objet, "coffre_contacts");
    return c;
}

std::optional<Configuration> Configuration::depuisTexteJson(const QByteArray& contenu) {
    if (contenu.size() > kTailleMaximale)
        return std::nullopt;
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(contenu, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return depuisJson(document.object());
}

std::optional<Configuration> lireConfiguration(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (fichier.size() > kTailleMaximale)
        return std::nullopt;
    return Configuration::depuisTexteJson(fichier.read(kTailleMaximale + 1));
}

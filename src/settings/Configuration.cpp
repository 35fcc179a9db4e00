#include "settings/Configuration.h"

#include "platform/LecteurJson.h"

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
    // Most addresses and names, and every sealed list, are printable ASCII: copied in one pass
    // that notes whether anything else was met (a loop without branches, for the compiler to
    // widen), then written again the long way when it was.
    const qsizetype debut = sortie.size();
    sortie.resize(debut + texte.size());
    char* octet = sortie.data() + debut;
    char16_t bits = 0;
    bool special = false;
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        bits |= u;
        special |= (u < 0x20) | (u == u'"') | (u == u'\\') | (u == 0x7F);
        *octet++ = char(u);
    }
    if (bits >= 0x80 || special) {
        sortie.resize(debut);
        bool simple = true;
        for (QChar c : texte) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == u'"' || u == u'\\' || u == 0x7F || c.isSurrogate()) {
                simple = false;
                break;
            }
        }
        if (simple) {
            sortie += texte.toUtf8();
        } else {
            // ["…"] in compact form: the text between the first two and the last two bytes.
            const QByteArray seul = QJsonDocument(QJsonArray{texte}).toJson(QJsonDocument::Compact);
            sortie.append(seul.constData() + 2, seul.size() - 4);
        }
    }
    sortie += '"';
}

// One object of texts as Qt's compact writer lays it out; the keys come in Qt's (sorted) order.
void ajouterObjetCompact(QByteArray& sortie, std::initializer_list<std::pair<const char*, const QString*>> membres) {
    sortie += '{';
    bool premier = true;
    for (const auto& [cle, valeur] : membres) {
        if (!premier)
            sortie += ',';
        premier = false;
        sortie += '"';
        sortie += cle;
        sortie += "\":";
        ajouterTexteJson(sortie, *valeur);
    }
    sortie += '}';
}

// A list as QJsonDocument(array).toJson(Compact) writes it, without building the array.
template <typename Element, typename Ecrire>
QByteArray listeCompacte(const QList<Element>& liste, qsizetype tailleParElement, Ecrire ecrire) {
    QByteArray sortie;
    sortie.reserve(2 + liste.size() * tailleParElement);
    sortie += '[';
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (i > 0)
            sortie += ',';
        ecrire(sortie, liste.at(i));
    }
    sortie += ']';
    return sortie;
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

// A site read straight from the text of an array entry, as Site::depuisJson reads it; false
// when the reader leaves the entry to Qt (keys out of order or repeated, among others).
bool lireSiteCompact(LecteurJson& json, QList<Site>& sites) {
    using Genre = LecteurJson::Genre;
    if (json.genre() != Genre::objet)
        return json.sauter();
    std::optional<QString> url;
    QString nom;
    const bool lu = json.lireObjetTrie([&](const CleJson& cle) {
        const bool estUrl = cle == QLatin1StringView("url");
        if ((!estUrl && cle != QLatin1StringView("name")) || json.genre() != Genre::texte)
            return json.sauter();
        return json.lireTexte(estUrl ? url.emplace() : nom);
    });
    if (!lu || !url)
        return lu;
    nom = nom.trimmed();
    sites.append(Site{nom.isEmpty() ? *url : nom, *url});
    return true;
}

std::optional<QList<Site>> sitesDepuisTexteCompact(QByteArrayView texte) {
    LecteurJson json(texte);
    QList<Site> sites;
    const bool lu = json.lireRacine([&] {
        return json.genre() == LecteurJson::Genre::tableau &&
               json.lireTableau([&] { return lireSiteCompact(json, sites); });
    });
    if (!lu)
        return std::nullopt;
    return sites;
}
} // namespace

QByteArray sitesEnTexteJson(const QList<Site>& sites) {
    return listeCompacte(sites, 32, [](QByteArray& sortie, const Site& site) {
        ajouterObjetCompact(sortie, {{"name", &site.name}, {"url", &site.url}});
    });
}

QByteArray contactsEnTexteJson(const QList<Contact>& contacts) {
    return listeCompacte(contacts, 96, [](QByteArray& sortie, const Contact& contact) {
        ajouterObjetCompact(sortie, {{"email", &contact.email},
                                     {"fixe", &contact.fixe},
                                     {"nom", &contact.nom},
                                     {"portable", &contact.portable},
                                     {"prenom", &contact.prenom}});
    });
}

std::optional<QList<Site>> sitesDepuisTexteJson(const QByteArray& texte) {
    if (auto sites = sitesDepuisTexteCompact(texte))
        return sites;
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(texte, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return sitesDepuisJson(document.array());
}

QByteArray Configuration::versTexteJson() const {
    // QJsonObject keeps its keys sorted, which gives the file its fixed key order. "coffre" and
    // "coffre_contacts" are the first keys and "sites" the last: Qt writes the keys between, and
    // the sealed lists (often megabytes) and the sites are laid around them.
    Configuration reste = *this;
    reste.sites.clear();
    reste.coffre.clear();
    reste.coffre_contacts.clear();
    QByteArray texte = QJsonDocument(reste.versJson()).toJson(QJsonDocument::Indented);
    static constexpr char kDebut[] = "{\n    \"coffre\": \"\",\n    \"coffre_contacts\": \"\",\n";
    static constexpr char kFin[] = "    \"sites\": [\n    ]\n}\n";
    if (!texte.startsWith(kDebut) || !texte.endsWith(kFin))
        return QJsonDocument(versJson()).toJson(QJsonDocument::Indented);
    const QByteArrayView milieu = QByteArrayView(texte).sliced(
        qsizetype(sizeof(kDebut)) - 1, texte.size() - qsizetype(sizeof(kDebut)) - qsizetype(sizeof(kFin)) + 2);
    qsizetype taille = texte.size() + coffre.size() + coffre_contacts.size() + 32;
    for (const Site& site : sites)
        taille += 64 + site.name.size() + site.url.size();
    QByteArray sortie;
    sortie.reserve(taille);
    sortie += "{\n    \"coffre\": ";
    ajouterTexteJson(sortie, coffre);
    sortie += ",\n    \"coffre_contacts\": ";
    ajouterTexteJson(sortie, coffre_contacts);
    sortie += ",\n";
    sortie += milieu;
    ajouterSitesJson(sortie, sites);
    return sortie;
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

#include "contacts/ReponsesGoogle.h"

#include "contacts/RegleContact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Each reader below takes one listed member of `objet`: missing or null leaves it absent, a value
// of another JSON type makes the whole decoding fail (false).

bool lireTexte(const QJsonObject& objet, QLatin1StringView cle, std::optional<QString>& texte) {
    const QJsonValue valeur = objet.value(cle);
    if (valeur.isUndefined() || valeur.isNull())
        return true;
    if (!valeur.isString())
        return false;
    texte = valeur.toString();
    return true;
}

// A list of objects, each read by `lire` into a new element.
template <typename Element, typename Lire>
bool lireListe(const QJsonObject& objet, QLatin1StringView cle, QList<Element>& liste, Lire lire) {
    const QJsonValue valeur = objet.value(cle);
    if (valeur.isUndefined() || valeur.isNull())
        return true;
    if (!valeur.isArray())
        return false;
    const QJsonArray elements = valeur.toArray();
    liste.reserve(elements.size());
    for (const QJsonValue& element : elements) {
        if (!element.isObject())
            return false;
        Element lu;
        if (!lire(element.toObject(), lu))
            return false;
        liste.append(std::move(lu));
    }
    return true;
}

// The reply's top-level object, or nothing when the body is not a JSON object.
std::optional<QJsonObject> objetRacine(const QByteArray& corps) {
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson(corps, &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool lirePersonne(const QJsonObject& objet, PersonneGoogle& personne) {
    using P = PersonneGoogle;
    return lireListe(objet, QLatin1StringView("names"), personne.names,
                     [](const QJsonObject& o, P::Nom& nom) {
                         return lireTexte(o, QLatin1StringView("familyName"), nom.familyName) &&
                                lireTexte(o, QLatin1StringView("givenName"), nom.givenName) &&
                                lireTexte(o, QLatin1StringView("displayName"), nom.displayName);
                     }) &&
           lireListe(objet, QLatin1StringView("phoneNumbers"), personne.phoneNumbers,
                     [](const QJsonObject& o, P::Tel& tel) {
                         return lireTexte(o, QLatin1StringView("value"), tel.value) &&
                                lireTexte(o, QLatin1StringView("type"), tel.type);
                     }) &&
           lireListe(objet, QLatin1StringView("emailAddresses"), personne.emailAddresses,
                     [](const QJsonObject& o, P::Mail& mail) {
                         return lireTexte(o, QLatin1StringView("value"), mail.value);
                     }) &&
           lireListe(objet, QLatin1StringView("organizations"), personne.organizations,
                     [](const QJsonObject& o, P::Organisation& organisation) {
                         return lireTexte(o, QLatin1StringView("name"), organisation.name);
                     });
}

// White space at both ends removed: space separators (Zs) and the tab, never line breaks.
QString rogner(const QString& texte) {
    auto blanc = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && blanc(texte.at(debut)))
        ++debut;
    while (fin > debut && blanc(texte.at(fin - 1)))
        --fin;
    return texte.mid(debut, fin - debut);
}
} // namespace

std::optional<JetonGoogle> decoderJetonGoogle(const QByteArray& corps) {
    const auto objet = objetRacine(corps);
    JetonGoogle jeton;
    if (!objet || !lireTexte(*objet, QLatin1StringView("access_token"), jeton.access_token) ||
        !lireTexte(*objet, QLatin1StringView("error"), jeton.error) ||
        !lireTexte(*objet, QLatin1StringView("error_description"), jeton.error_description))
        return std::nullopt;
    return jeton;
}

std::optional<PageGoogle> decoderPageGoogle(const QByteArray& corps) {
    const auto objet = objetRacine(corps);
    PageGoogle page;
    if (!objet || !lireListe(*objet, QLatin1StringView("connections"), page.connections, lirePersonne) ||
        !lireTexte(*objet, QLatin1StringView("nextPageToken"), page.nextPageToken))
        return std::nullopt;
    return page;
}

std::optional<Contact> PersonneGoogle::versContact() const {
    Contact contact;
    const Nom* nom = names.isEmpty() ? nullptr : &names.first();
    if (nom) {
        contact.nom = rogner(nom->familyName.value_or(QString()));
        contact.prenom = rogner(nom->givenName.value_or(QString()));
    }
    if (contact.nom.isEmpty() && contact.prenom.isEmpty()) {
        if (nom && nom->displayName)
            contact.nom = rogner(*nom->displayName);
        else if (!organizations.isEmpty())
            contact.nom = rogner(organizations.first().name.value_or(QString()));
    }
    for (const Tel& tel : phoneNumbers) {
        if (!tel.value || !telephoneValide(*tel.value))
            continue;
        const QString genre = tel.type.value_or(QString()).toLower();
        if (genre.contains(QLatin1String("fax")) || genre.contains(QLatin1String("pager")))
            continue;
        const bool portable = genre.isEmpty()
                                  ? estPortable({}, *tel.value)
                                  : genre == QLatin1String("mobile") || genre == QLatin1String("workmobile");
        QString& champ = portable ? contact.portable : contact.fixe;
        if (champ.isEmpty())
            champ = *tel.value;
    }
    for (const Mail& mail : emailAddresses)
        if (mail.value && !mail.value->isEmpty()) {
            contact.email = *mail.value;
            break;
        }
    if (contact.nom.isEmpty() && contact.prenom.isEmpty()) {
        contact.nom = !contact.portable.isEmpty() ? contact.portable
                      : !contact.fixe.isEmpty()   ? contact.fixe
                                                  : contact.email;
        if (contact.nom.isEmpty())
            return std::nullopt;
    }
    return contact;
}

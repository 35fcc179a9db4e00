/*
 * Decodes the JSON bodies of Google's token and contacts replies into plain structs, and turns a
 * decoded person into a Contact. A page goes from decoderPageGoogle through lireListe to
 * lirePersonne, which uses lireListe again for its own lists and lireTextes for their elements.
 * Two results travel apart all the way: the returned bool says whether the reader could go on
 * through the text, and `conforme` whether the values had the expected types. The two decoders
 * join them at the end, so a misfit deep in a person makes the whole page std::nullopt.
 * versContact works afterwards on the decoded person alone.
 */
#include "contacts/ReponsesGoogle.h"

#include "contacts/RegleContact.h"
#include "platform/LecteurJson.h"

#include <algorithm>
#include <array>

namespace {
// The listed members of an object are read as they come. A member given twice counts by its last
// occurrence, as in a JSON document; a missing or null one stays absent, and one of another JSON
// type makes its object unusable (`conforme` false) while the rest of the text is still checked.

using Genre = LecteurJson::Genre;

bool lireTexte(LecteurJson& json, std::optional<QString>& texte, bool& conforme) {
    // Both results start afresh at each occurrence, so the last one decides: "a" followed by null
    // ends absent, and a number followed by "a" ends conforming.
    texte.reset();
    conforme = true;
    switch (json.genre()) {
    case Genre::nul:
        return json.sauter();
    case Genre::texte:
        // An empty JSON text is therefore present and empty, which is not the same as absent.
        return json.lireTexte(texte.emplace());
    default:
        conforme = false;
        // The misfit value is still consumed, so the reader stands at the next member and a later
        // syntax error is still found.
        return json.sauter();
    }
}

// A list of objects, each read by `lire(json, element, conforme)` into a new element.
template <typename Element, typename Lire>
bool lireListe(LecteurJson& json, QList<Element>& liste, bool& conforme, Lire lire) {
    liste.clear();
    conforme = true;
    switch (json.genre()) {
    case Genre::nul:
        return json.sauter();
    case Genre::tableau:
        return json.lireTableau([&] {
            // After a first misfit the remaining elements are only skipped; the flag cannot turn
            // true again within this occurrence of the list.
            if (!conforme || json.genre() != Genre::objet) {
                conforme = false;
                return json.sauter();
            }
            // A new element for each object, so a member missing here cannot keep the previous
            // element's value.
            Element element;
            if (!lire(json, element, conforme))
                return false;
            if (conforme)
                liste.append(std::move(element));
            return true;
        });
    default:
        conforme = false;
        return json.sauter();
    }
}

// An object whose listed members are all texts.
struct ChampTexte {
    QLatin1StringView nom;
    // Points into the caller's struct, which must stay in place until the reading is over.
    std::optional<QString>* texte;
    // True from the start, so a member that never comes counts as conforming.
    bool conforme = true;
};

// The returned callback keeps references to `json` and `champs`: both must outlive the reading.
// Whichever way it goes, it consumes the member's value.
template <size_t N> auto membresTextes(LecteurJson& json, std::array<ChampTexte, N>& champs) {
    return [&json, &champs](const CleJson& cle) {
        for (ChampTexte& champ : champs)
            if (cle == champ.nom)
                return lireTexte(json, *champ.texte, champ.conforme);
        return json.sauter();
    };
}

template <size_t N> bool conformes(const std::array<ChampTexte, N>& champs) {
    return std::all_of(champs.begin(), champs.end(), [](const ChampTexte& champ) { return champ.conforme; });
}

// `champs` is a copy, so the flags are local, but its pointers still fill the caller's element.
// The flags mean something only once lireObjet has run.
template <size_t N> bool lireTextes(LecteurJson& json, std::array<ChampTexte, N> champs, bool& conforme) {
    const bool lu = json.lireObjet(membresTextes(json, champs));
    conforme = conformes(champs);
    return lu;
}

bool lirePersonne(LecteurJson& json, PersonneGoogle& personne, bool& conforme) {
    using P = PersonneGoogle;
    // One flag per member, because lireListe sets its flag to true when it starts: with a shared
    // one, a good "phoneNumbers" after a bad "names" would wipe out the failure.
    bool noms = true, telephones = true, adresses = true, organisations = true;
    const bool lu = json.lireObjet([&](const CleJson& cle) {
        if (cle == QLatin1StringView("names"))
            return lireListe(json, personne.names, noms, [](LecteurJson& j, P::Nom& nom, bool& c) {
                return lireTextes(j,
                                  std::array{ChampTexte{QLatin1StringView("familyName"), &nom.familyName},
                                             ChampTexte{QLatin1StringView("givenName"), &nom.givenName},
                                             ChampTexte{QLatin1StringView("displayName"), &nom.displayName}},
                                  c);
            });
        if (cle == QLatin1StringView("phoneNumbers"))
            return lireListe(json, personne.phoneNumbers, telephones, [](LecteurJson& j, P::Tel& tel, bool& c) {
                return lireTextes(j,
                                  std::array{ChampTexte{QLatin1StringView("value"), &tel.value},
                                             ChampTexte{QLatin1StringView("type"), &tel.type}},
                                  c);
            });
        if (cle == QLatin1StringView("emailAddresses"))
            return lireListe(json, personne.emailAddresses, adresses, [](LecteurJson& j, P::Mail& mail, bool& c) {
                return lireTextes(j, std::array{ChampTexte{QLatin1StringView("value"), &mail.value}}, c);
            });
        if (cle == QLatin1StringView("organizations"))
            return lireListe(
                json, personne.organizations, organisations,
                [](LecteurJson& j, P::Organisation& organisation, bool& c) {
                    return lireTextes(j, std::array{ChampTexte{QLatin1StringView("name"), &organisation.name}}, c);
                });
        return json.sauter();
    });
    conforme = noms && telephones && adresses && organisations;
    return lu;
}

// White space at both ends removed: space separators (Zs) and the tab, never line breaks.
QString rogner(const QString& texte) {
    auto blanc = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    // The bounds matter for a text made of blanks: with two spaces `debut` reaches 2, `fin` stays
    // at 2 and the result is empty.
    while (debut < fin && blanc(texte.at(debut)))
        ++debut;
    while (fin > debut && blanc(texte.at(fin - 1)))
        --fin;
    return texte.mid(debut, fin - debut);
}
} // namespace

// A reply that carries "error" decodes like any other, so a result here does not mean that a token
// was given: the caller has to look at the members.
std::optional<JetonGoogle> decoderJetonGoogle(const QByteArray& corps) {
    LecteurJson json(corps);
    JetonGoogle jeton;
    std::array champs{ChampTexte{QLatin1StringView("access_token"), &jeton.access_token},
                      ChampTexte{QLatin1StringView("error"), &jeton.error},
                      ChampTexte{QLatin1StringView("error_description"), &jeton.error_description}};
    // The order counts: the flags are filled by lireDocument and read after it.
    if (!json.lireDocument(membresTextes(json, champs)) || !conformes(champs))
        return std::nullopt;
    return jeton;
}

// A body without "connections" still gives a page, with an empty list.
std::optional<PageGoogle> decoderPageGoogle(const QByteArray& corps) {
    LecteurJson json(corps);
    PageGoogle page;
    bool connexions = true, suivante = true;
    const bool lu = json.lireDocument([&](const CleJson& cle) {
        if (cle == QLatin1StringView("connections"))
            return lireListe(json, page.connections, connexions, lirePersonne);
        if (cle == QLatin1StringView("nextPageToken"))
            return lireTexte(json, page.nextPageToken, suivante);
        return json.sauter();
    });
    if (!lu || !connexions || !suivante)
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
    // Only when both names are blank after trimming. The replacement goes whole into `nom`;
    // `prenom` stays empty.
    if (contact.nom.isEmpty() && contact.prenom.isEmpty()) {
        if (nom && nom->displayName)
            contact.nom = rogner(*nom->displayName);
        else if (!organizations.isEmpty())
            contact.nom = rogner(organizations.first().name.value_or(QString()));
    }
    for (const Tel& tel : phoneNumbers) {
        // Fewer than three digits make no number. A number that passes is kept as written, spaces
        // included.
        if (!tel.value || !telephoneValide(*tel.value))
            continue;
        // Lower case lets one test catch "homeFax" and "workFax", and makes "workMobile" equal to
        // "workmobile" below.
        const QString genre = tel.type.value_or(QString()).toLower();
        if (genre.contains(QLatin1String("fax")) || genre.contains(QLatin1String("pager")))
            continue;
        // The prefix decides only when there is no type: "06 12 34 56 78" without one is a mobile,
        // but typed "home" it goes to the landline.
        const bool portable = genre.isEmpty()
                                  ? estPortable({}, *tel.value)
                                  : genre == QLatin1String("mobile") || genre == QLatin1String("workmobile");
        QString& champ = portable ? contact.portable : contact.fixe;
        // The first number of each kind stays; later ones are dropped.
        if (champ.isEmpty())
            champ = *tel.value;
    }
    for (const Mail& mail : emailAddresses)
        if (mail.value && !mail.value->isEmpty()) {
            contact.email = *mail.value;
            break;
        }
    // A contact needs a name to be listed, so its mobile, else its landline, else its address
    // stands in for one.
    if (contact.nom.isEmpty() && contact.prenom.isEmpty()) {
        contact.nom = !contact.portable.isEmpty() ? contact.portable
                      : !contact.fixe.isEmpty()   ? contact.fixe
                                                  : contact.email;
        if (contact.nom.isEmpty())
            return std::nullopt;
    }
    return contact;
}

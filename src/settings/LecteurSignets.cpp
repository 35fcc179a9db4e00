#include "settings/LecteurSignets.h"

#include "settings/AdresseWeb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#if __has_include(<plist/plist.h>)
#define CORVELUNE_AVEC_PLIST 1
#include <plist/plist.h>
#endif

#include <memory>

namespace LecteurSignets {

bool lireFavorisChromium(const QJsonValue& valeur, QList<Site>& sites, int profondeur) {
    if (profondeur > kProfondeurMax)
        return false;
    if (valeur.isObject()) {
        const QJsonObject objet = valeur.toObject();
        const QJsonValue url = objet.value(QLatin1String("url"));
        if (url.isString()) {
            if (const auto adresse = normaliserAdresse(url.toString())) {
                const QJsonValue nom = objet.value(QLatin1String("name"));
                const QString texte = nom.isString() ? nom.toString() : QString();
                sites.append(Site{texte.isEmpty() ? *adresse : texte, *adresse});
            }
        }
        for (auto it = objet.begin(); it != objet.end(); ++it) {
            if (it.key() == QLatin1String("url") || it.key() == QLatin1String("name"))
                continue;
            if (!lireFavorisChromium(it.value(), sites, profondeur + 1))
                return false;
        }
    } else if (valeur.isArray()) {
        const QJsonArray tableau = valeur.toArray();
        for (const QJsonValue& element : tableau) {
            if (!lireFavorisChromium(element, sites, profondeur + 1))
                return false;
        }
    }
    return true;
}

std::optional<QList<Site>> lireChromium(const QByteArray& donnees) {
    if (donnees.size() > kTailleMax)
        return std::nullopt;
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(donnees, &erreur);
    if (erreur.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    QList<Site> sites;
    const QJsonValue racine = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    if (!lireFavorisChromium(racine, sites))
        return std::nullopt;
    return sites;
}

#ifdef CORVELUNE_AVEC_PLIST
namespace {
struct LiberePlist {
    void operator()(plist_t noeud) const { plist_free(noeud); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, LiberePlist>;

QString texte(plist_t noeud) {
    if (!PLIST_IS_STRING(noeud))
        return {};
    // By pointer and length: a string holding a NUL byte would trip the library's own copy.
    uint64_t longueur = 0;
    const char* valeur = plist_get_string_ptr(noeud, &longueur);
    if (!valeur || longueur > uint64_t(kTailleMax))
        return {};
    return QString::fromUtf8(valeur, qsizetype(longueur));
}

bool lireFavorisSafari(plist_t noeud, QList<Site>& sites, int profondeur) {
    if (profondeur > kProfondeurMax)
        return false;
    if (PLIST_IS_DICT(noeud)) {
        plist_t type = plist_dict_get_item(noeud, "WebBookmarkType");
        plist_t url = plist_dict_get_item(noeud, "URLString");
        if (PLIST_IS_STRING(type) && texte(type) == QLatin1String("WebBookmarkTypeLeaf") && PLIST_IS_STRING(url)) {
            if (const auto adresse = normaliserAdresse(texte(url))) {
                QString nom;
                plist_t uri = plist_dict_get_item(noeud, "URIDictionary");
                if (PLIST_IS_DICT(uri))
                    nom = texte(plist_dict_get_item(uri, "title"));
                sites.append(Site{nom.isEmpty() ? *adresse : nom, *adresse});
            }
        }
        plist_t enfants = plist_dict_get_item(noeud, "Children");
        if (PLIST_IS_ARRAY(enfants) && !lireFavorisSafari(enfants, sites, profondeur + 1))
            return false;
    } else if (PLIST_IS_ARRAY(noeud)) {
        const uint32_t taille = plist_array_get_size(noeud);
        for (uint32_t i = 0; i < taille; ++i) {
            if (!lireFavorisSafari(plist_array_get_item(noeud, i), sites, profondeur + 1))
                return false;
        }
    }
    return true;
}

// The XML parser of the property-list library recurses on nesting: measure it first, so that a
// hostile file cannot exhaust the stack.
bool xmlRaisonnable(const QByteArray& donnees) {
    QXmlStreamReader lecteur(donnees);
    int profondeur = 0;
    while (!lecteur.atEnd()) {
        const auto jeton = lecteur.readNext();
        if (jeton == QXmlStreamReader::StartElement && ++profondeur > 2 * kProfondeurMax + 8)
            return false;
        if (jeton == QXmlStreamReader::EndElement)
            --profondeur;
    }
    return !lecteur.hasError();
}
} // namespace

std::optional<QList<Site>> lirePlist(const QByteArray& donnees) {
    if (donnees.isEmpty() || donnees.size() > kTailleMax)
        return std::nullopt;
    const bool binaire = donnees.startsWith("bplist00");
    if (!binaire && !xmlRaisonnable(donnees))
        return std::nullopt;
    plist_t brut = nullptr;
    if (binaire)
        plist_from_bin(donnees.constData(), uint32_t(donnees.size()), &brut);
    else
        plist_from_xml(donnees.constData(), uint32_t(donnees.size()), &brut);
    const Plist racine(brut);
    if (!racine)
        return std::nullopt;
    QList<Site> sites;
    if (!lireFavorisSafari(racine.get(), sites, 0))
        return std::nullopt;
    return sites;
}
#else
std::optional<QList<Site>> lirePlist(const QByteArray&) {
    return std::nullopt;
}
#endif

} // namespace LecteurSignets

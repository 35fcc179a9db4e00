#include "settings/LecteurSignets.h"

#include "platform/LecteurJson.h"
#include "settings/AdresseWeb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentMap>

#if __has_include(<plist/plist.h>)
#define CORVELUNE_AVEC_PLIST 1
#include <plist/plist.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

namespace LecteurSignets {

namespace {

// Below this many bookmarks the checks run on the calling thread.
constexpr qsizetype kSignetsEnParallele = 256;

// The sites of the bookmarks found (name and address as the file gives them) whose address
// passes the rule every entry of the user's own passes (normaliserAdresse), in the file's order;
// a bookmark without a name is named after its address. Qt's strict parse, part of the rule,
// costs microseconds per address: a browser's thousands of bookmarks are checked on the pool.
QList<Site> sitesValides(const QList<Site>& trouves) {
    const auto verifier = [](const Site& trouve) -> std::optional<Site> {
        const auto adresse = normaliserAdresse(trouve.url);
        if (!adresse)
            return std::nullopt;
        return Site{trouve.name.isEmpty() ? *adresse : trouve.name, *adresse};
    };
    // Each check writes its own slot: no reduction step, no lock between the threads.
    struct Verification {
        const Site* trouve;
        std::optional<Site> site;
    };
    std::vector<Verification> verifies;
    verifies.reserve(size_t(trouves.size()));
    for (const Site& trouve : trouves)
        verifies.push_back({&trouve, std::nullopt});
    const auto remplir = [&verifier](Verification& v) { v.site = verifier(*v.trouve); };
    if (trouves.size() < kSignetsEnParallele)
        std::for_each(verifies.begin(), verifies.end(), remplir);
    else
        QtConcurrent::blockingMap(verifies, remplir);
    QList<Site> sites;
    sites.reserve(verifies.size());
    for (Verification& v : verifies)
        if (v.site)
            sites.append(std::move(*v.site));
    return sites;
}

void trouverFavorisChromium(const QJsonValue& valeur, QList<Site>& trouves, int profondeur) {
    if (profondeur > kProfondeurMax)
        return;
    if (valeur.isObject()) {
        const QJsonObject objet = valeur.toObject();
        const QJsonValue url = objet.value(QLatin1String("url"));
        if (url.isString()) {
            const QJsonValue nom = objet.value(QLatin1String("name"));
            trouves.append(Site{nom.isString() ? nom.toString() : QString(), url.toString()});
        }
        for (auto it = objet.begin(); it != objet.end(); ++it) {
            // Only folders and lists can hold bookmarks: the texts and numbers of each of the
            // thousands of entries are passed over before their key is even looked at.
            const QJsonValue enfant = it.value();
            if (!enfant.isObject() && !enfant.isArray())
                continue;
            if (it.key() == QLatin1String("url") || it.key() == QLatin1String("name"))
                continue;
            trouverFavorisChromium(enfant, trouves, profondeur + 1);
        }
    } else if (valeur.isArray()) {
        const QJsonArray tableau = valeur.toArray();
        for (const QJsonValue& element : tableau)
            trouverFavorisChromium(element, trouves, profondeur + 1);
    }
}

// The same walk as trouverFavorisChromium, read straight from the text. The walk visits an
// object's members in the order of their keys, as QJsonObject keeps them: here they must come
// in that order in the file, each key once (browsers write them so); anything else gives false
// and the file is read through Qt's parser.
bool parcourirChromium(LecteurJson& json, QList<Site>& trouves, int profondeur) {
    using Genre = LecteurJson::Genre;
    const Genre genre = json.genre();
    if (profondeur > kProfondeurMax || (genre != Genre::objet && genre != Genre::tableau))
        return json.sauter();
    if (genre == Genre::tableau)
        return json.lireTableau([&] { return parcourirChromium(json, trouves, profondeur + 1); });
    const qsizetype premierTrouve = trouves.size();
    std::optional<QString> url;
    QString nom;
    const bool lu = json.lireObjetTrie([&](const CleJson& cle) {
        const bool estUrl = cle == QLatin1StringView("url");
        if (!estUrl && cle != QLatin1StringView("name"))
            return parcourirChromium(json, trouves, profondeur + 1);
        if (json.genre() != Genre::texte)
            return json.sauter();
        return json.lireTexte(estUrl ? url.emplace() : nom);
    });
    if (!lu)
        return false;
    // The object's own bookmark comes before those of its members.
    if (url)
        trouves.insert(premierTrouve, Site{nom, *url});
    return true;
}

} // namespace

void lireFavorisChromium(const QJsonValue& valeur, QList<Site>& sites, int profondeur) {
    QList<Site> trouves;
    trouverFavorisChromium(valeur, trouves, profondeur);
    sites.append(sitesValides(trouves));
}

std::optional<QList<Site>> lireChromium(const QByteArray& donnees) {
    if (donnees.size() > kTailleMax)
        return std::nullopt;
    LecteurJson json(donnees);
    QList<Site> trouves;
    if (json.lireRacine([&] { return parcourirChromium(json, trouves, 0); }))
        return sitesValides(trouves);
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(donnees, &erreur);
    if (erreur.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    QList<Site> sites;
    const QJsonValue racine = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    lireFavorisChromium(racine, sites);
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

// The bookmarks as the file gives them, addresses not yet checked.
bool lireFavorisSafari(plist_t noeud, QList<Site>& sites, int profondeur) {
    if (profondeur > kProfondeurMax)
        return false;
    if (PLIST_IS_DICT(noeud)) {
        plist_t type = plist_dict_get_item(noeud, "WebBookmarkType");
        plist_t url = plist_dict_get_item(noeud, "URLString");
        if (PLIST_IS_STRING(type) && texte(type) == QLatin1String("WebBookmarkTypeLeaf") && PLIST_IS_STRING(url)) {
            QString nom;
            plist_t uri = plist_dict_get_item(noeud, "URIDictionary");
            if (PLIST_IS_DICT(uri))
                nom = texte(plist_dict_get_item(uri, "title"));
            sites.append(Site{nom, texte(url)});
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

// The binary reader of the property-list library builds a separate copy of an object for every
// reference to it, so a few hundred bytes of shared references expand to billions of nodes (or
// one long text copied thousands of times: gigabytes), and a reference loop never ends. Walk the
// object table first: refuse loops, and files whose expanded tree would be too large, too deep,
// or hold too many bytes of text and data.
bool binaireRaisonnable(const QByteArray& donnees) {
    constexpr quint64 kNoeudsMax = 2'000'000;
    constexpr int kProfondeurBinaire = 2 * kProfondeurMax + 8;
    const auto* octets = reinterpret_cast<const uchar*>(donnees.constData());
    const quint64 taille = quint64(donnees.size());
    if (taille < 8 + 32)
        return false;
    const quint64 finObjets = taille - 32;
    const auto entier = [&](quint64 position, int largeur) {
        quint64 valeur = 0;
        for (int i = 0; i < largeur; ++i)
            valeur = (valeur << 8) | octets[position + quint64(i)];
        return valeur;
    };
    const uchar* fin = octets + finObjets;
    const int largeurPosition = fin[6];
    const int largeurReference = fin[7];
    const quint64 nombre = entier(finObjets + 8, 8);
    const quint64 racine = entier(finObjets + 16, 8);
    const quint64 table = entier(finObjets + 24, 8);
    if (largeurPosition < 1 || largeurPosition > 8 || largeurReference < 1 || largeurReference > 8 || nombre == 0 ||
        nombre > taille || racine >= nombre || table < 8 || table > finObjets ||
        nombre * quint64(largeurPosition) > finObjets - table)
        return false;

    // The references of one object (empty for objects that hold none) and the bytes of its own
    // text or data once read (keys are texts too); false when malformed.
    const auto references = [&](quint64 objet, QList<quint64>& sortie, quint64& octetsPropres) {
        sortie.clear();
        octetsPropres = 0;
        const quint64 position = entier(table + objet * quint64(largeurPosition), largeurPosition);
        if (position < 8 || position >= table)
            return false;
        const int genre = octets[position] >> 4;
        const bool texteOuDonnees = genre == 0x4 || genre == 0x5 || genre == 0x6 || genre == 0x7;
        if (genre != 0xA && genre != 0xC && genre != 0xD && !texteOuDonnees)
            return true;
        quint64 compte = octets[position] & 0xF;
        quint64 suite = position + 1;
        if (compte == 0xF) {
            if (suite >= table || (octets[suite] >> 4) != 0x1 || (octets[suite] & 0xF) > 3)
                return false;
            const int largeur = 1 << (octets[suite] & 0xF);
            if (suite + 1 + quint64(largeur) > table)
                return false;
            compte = entier(suite + 1, largeur);
            suite += 1 + quint64(largeur);
        }
        if (texteOuDonnees) {
            // UTF-16 texts are read into UTF-8: up to three bytes for each of their units.
            octetsPropres = genre == 0x6 ? std::min(compte, taille) * 3 : std::min(compte, taille);
            return true;
        }
        const quint64 nombreReferences = genre == 0xD ? 2 * compte : compte;
        if (compte > taille || nombreReferences * quint64(largeurReference) > table - suite)
            return false;
        sortie.reserve(qsizetype(nombreReferences));
        for (quint64 i = 0; i < nombreReferences; ++i) {
            const quint64 reference = entier(suite + i * quint64(largeurReference), largeurReference);
            if (reference >= nombre)
                return false;
            sortie.append(reference);
        }
        return true;
    };

    // Depth-first over the object graph: each object's expanded size and depth, computed once.
    enum Etat : uchar { Neuf, EnCours, Fait };
    std::vector<Etat> etats(nombre, Neuf);
    std::vector<quint64> noeuds(nombre, 0);
    std::vector<quint64> volumes(nombre, 0);
    std::vector<int> profondeurs(nombre, 0);
    struct Cadre {
        quint64 objet;
        QList<quint64> enfants;
        quint64 octetsPropres = 0;
        qsizetype suivant = 0;
    };
    std::vector<Cadre> pile;
    const auto entrer = [&](quint64 objet) {
        Cadre cadre{objet, {}, 0, 0};
        if (!references(objet, cadre.enfants, cadre.octetsPropres))
            return false;
        etats[objet] = EnCours;
        pile.push_back(std::move(cadre));
        return true;
    };
    if (!entrer(racine))
        return false;
    while (!pile.empty()) {
        Cadre& haut = pile.back();
        if (haut.suivant < haut.enfants.size()) {
            const quint64 enfant = haut.enfants.at(haut.suivant++);
            if (etats[enfant] == EnCours)
                return false; // a loop
            if (etats[enfant] == Neuf && !entrer(enfant))
                return false;
            continue;
        }
        quint64 total = 1;
        quint64 volume = haut.octetsPropres;
        int profondeur = 0;
        for (const quint64 enfant : std::as_const(haut.enfants)) {
            total += noeuds[enfant];
            volume += volumes[enfant];
            profondeur = std::max(profondeur, profondeurs[enfant]);
            // Both stay far below overflow: each is checked after every single addition.
            if (total > kNoeudsMax || volume > kOctetsDeveloppesMax)
                return false;
        }
        if (profondeur + 1 > kProfondeurBinaire || volume > kOctetsDeveloppesMax)
            return false;
        noeuds[haut.objet] = total;
        volumes[haut.objet] = volume;
        profondeurs[haut.objet] = profondeur + 1;
        etats[haut.objet] = Fait;
        pile.pop_back();
    }
    return true;
}

// The property-list library reads XML in UTF-8 only: a list written in UTF-16 (or UTF-32),
// with or without its byte-order mark, is converted first.
QByteArray xmlEnUtf8(const QByteArray& donnees) {
    const auto codage = QStringConverter::encodingForData(donnees, u'<');
    if (!codage || *codage == QStringConverter::Utf8 || *codage == QStringConverter::Latin1 ||
        *codage == QStringConverter::System)
        return donnees;
    QStringDecoder decodeur(*codage);
    QString texte = decodeur(donnees);
    if (decodeur.hasError())
        return {};
    if (texte.startsWith(QChar::ByteOrderMark))
        texte.remove(0, 1);
    // The declaration must now say so, or an XML reader would decode the bytes as UTF-16 again.
    static const QRegularExpression kDeclaration(QStringLiteral("^(<\\?xml[^>]*encoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    texte.replace(kDeclaration, QStringLiteral("\\1\"UTF-8\""));
    return texte.toUtf8();
}
} // namespace

std::optional<QList<Site>> lirePlist(const QByteArray& brutes) {
    if (brutes.isEmpty() || brutes.size() > kTailleMax)
        return std::nullopt;
    const bool binaire = brutes.startsWith("bplist00");
    const QByteArray donnees = binaire ? brutes : xmlEnUtf8(brutes);
    if (donnees.isEmpty() || donnees.size() > kTailleMax)
        return std::nullopt;
    if (binaire ? !binaireRaisonnable(donnees) : !xmlRaisonnable(donnees))
        return std::nullopt;
    plist_t brut = nullptr;
    if (binaire)
        plist_from_bin(donnees.constData(), uint32_t(donnees.size()), &brut);
    else
        plist_from_xml(donnees.constData(), uint32_t(donnees.size()), &brut);
    const Plist racine(brut);
    if (!racine)
        return std::nullopt;
    QList<Site> trouves;
    if (!lireFavorisSafari(racine.get(), trouves, 0))
        return std::nullopt;
    return sitesValides(trouves);
}
#else
std::optional<QList<Site>> lirePlist(const QByteArray&) {
    return std::nullopt;
}
#endif

} // namespace LecteurSignets

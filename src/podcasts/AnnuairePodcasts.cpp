/*
 * Searches a podcast service over HTTP and turns its JSON answers into lists of podcasts, one per
 * feed address. A search builds its request in requeteRecherche, gets the body synchronously and
 * hands it to podcastsDeLaReponse, which parses it through lireReponse and then filters it. A
 * theme repeats this for each of its words and merges the results. Failure travels as an empty
 * optional, kept apart from an empty list, which is an answer without matches. The theme table is
 * the only state shared between calls; it is built once.
 */
#include "podcasts/AnnuairePodcasts.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/AdresseReseau.h"
#include "radio/AnnuaireRadio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
// Bound on one answer's body, 52,428,800 bytes, passed to the HTTP request.
constexpr qint64 kTailleMax = 50 * 1024 * 1024;
constexpr int kLimiteRecherche = 50;
// Asked for each word of a theme. It is larger than what is finally kept because the genre filter
// and the removal of duplicates both shrink the list.
constexpr int kLimiteTheme = 200;
constexpr int kMaxTheme = 150;

// One result, or nothing when a member has another type than the service's.
struct Resultat {
    // Optional, so that a member absent from the JSON stays distinct from one that is present but
    // empty.
    std::optional<QString> titre;
    std::optional<QString> auteur;
    std::optional<QString> flux;
    QStringList genres;
};

// False only for a member that is present with another type, JSON null included. An absent member
// gives true and leaves sortie unset, so the caller decides whether it can do without it.
bool lireTexte(const QJsonObject& objet, const char* nom, std::optional<QString>& sortie) {
    const QJsonValue valeur = objet.value(QLatin1String(nom));
    if (valeur.isUndefined())
        return true;
    if (!valeur.isString())
        return false;
    sortie = valeur.toString();
    return true;
}

// All or nothing: a single result of the wrong shape refuses the whole answer. An empty "results"
// array is valid and gives an empty list.
std::optional<QList<Resultat>> lireReponse(const QByteArray& reponse) {
    // Bytes that are not JSON give a null document, which the isObject test below refuses too.
    const QJsonDocument document = QJsonDocument::fromJson(reponse);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue resultats = document.object().value(QLatin1String("results"));
    if (!resultats.isArray())
        return std::nullopt;
    QList<Resultat> liste;
    for (const QJsonValue& valeur : resultats.toArray()) {
        if (!valeur.isObject())
            return std::nullopt;
        const QJsonObject objet = valeur.toObject();
        Resultat resultat;
        if (!lireTexte(objet, "collectionName", resultat.titre) || !lireTexte(objet, "artistName", resultat.auteur) ||
            !lireTexte(objet, "feedUrl", resultat.flux))
            return std::nullopt;
        const QJsonValue genres = objet.value(QLatin1String("genreIds"));
        // Without "genreIds" the result is kept with no genres; it then fails any genre filter but
        // still counts in an unfiltered search.
        if (!genres.isUndefined()) {
            if (!genres.isArray())
                return std::nullopt;
            for (const QJsonValue& genre : genres.toArray()) {
                // Genres must be JSON strings: "1489" is accepted, the bare number 1489 refuses
                // the answer.
                if (!genre.isString())
                    return std::nullopt;
                resultat.genres.append(genre.toString());
            }
        }
        liste.append(resultat);
    }
    return liste;
}
} // namespace

AnnuairePodcasts AnnuairePodcasts::parDefaut() {
    return AnnuairePodcasts{QUrl(QStringLiteral(CORVELUNE_ADRESSE_RECHERCHE_PODCASTS))};
}

// Gives the raw body, or nothing when the address is refused or the request fails. The country
// follows the interface language, so the same words can bring other results in another language.
std::optional<QByteArray> AnnuairePodcasts::requeteRecherche(const QString& terme, int limite) const {
    // Built by hand so that every name and value is encoded whole: "+" and "&" in the words
    // travel as themselves.
    QByteArray requete;
    const std::pair<QString, QString> elements[] = {{QStringLiteral("term"), terme},
                                                    {QStringLiteral("media"), QStringLiteral("podcast")},
                                                    {QStringLiteral("entity"), QStringLiteral("podcast")},
                                                    {QStringLiteral("country"), regionLangue()},
                                                    {QStringLiteral("limit"), QString::number(limite)}};
    for (const auto& [nom, valeur] : elements) {
        if (!requete.isEmpty())
            requete += '&';
        // Everything but unreserved characters is escaped: the words "rock & roll" travel as
        // "rock%20%26%20roll".
        requete += QUrl::toPercentEncoding(nom) + '=' + QUrl::toPercentEncoding(valeur);
    }
    // The trailing slash goes because "/search" brings its own: a base path "/api/" gives
    // "/api/search", not "/api//search". A query or fragment in the base would otherwise end up
    // before the added path.
    QByteArray base = adresse.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    const QUrl cible = QUrl::fromEncoded(base + "/search?" + requete, QUrl::StrictMode);
    // Checked on the final address, before anything is sent.
    if (!cible.isValid() || !adresseReseauAcceptable(cible))
        return std::nullopt;
    return AnnuaireRadio::requeteSynchrone(cible, kDelai, kTailleMax);
}

std::optional<QList<PodcastTrouve>> AnnuairePodcasts::rechercherPodcasts(const QString& terme) const {
    const auto reponse = requeteRecherche(terme, kLimiteRecherche);
    if (!reponse)
        return std::nullopt;
    return podcastsDeLaReponse(*reponse, std::nullopt);
}

// Runs one blocking request per word, in the order of theme.mots, so the time limits of the words
// add up. A word whose request fails is skipped and the others still count.
std::optional<QList<PodcastTrouve>> AnnuairePodcasts::podcastsDuTheme(const ThemePodcast& theme) const {
    if (theme.mots.isEmpty())
        return std::nullopt;
    QList<PodcastTrouve> podcasts;
    QSet<QString> vus;
    // Separates a theme for which every request failed, which gives nothing, from one that was
    // answered without matches, which gives an empty list.
    bool reponduUneFois = false;
    for (const QString& mot : theme.mots) {
        // On quitting, the words left are dropped; what earlier words brought is still returned.
        if (AnnuaireRadio::abandonDemande())
            break;
        const auto reponse = requeteRecherche(mot, kLimiteTheme);
        if (!reponse)
            continue;
        reponduUneFois = true;
        // With 200 results of which 5 carry the genre, those 5 are kept; with only 4, the same
        // body is read again without the filter and all its usable results are taken.
        QList<PodcastTrouve> trouves = podcastsDeLaReponse(*reponse, theme.genre).value_or(QList<PodcastTrouve>());
        // A genre too narrow for this word: every result counts.
        if (trouves.size() <= 4)
            trouves = podcastsDeLaReponse(*reponse, std::nullopt).value_or(QList<PodcastTrouve>());
        // Each answer is already free of duplicates; this second check removes feeds that an
        // earlier word has brought.
        for (const PodcastTrouve& podcast : trouves) {
            if (vus.contains(podcast.flux))
                continue;
            vus.insert(podcast.flux);
            podcasts.append(podcast);
        }
    }
    if (!reponduUneFois)
        return std::nullopt;
    // The cut comes after the merge, so earlier words take precedence: if the first gives 120
    // podcasts and the second 60 new ones, only 30 of the latter stay.
    if (podcasts.size() > kMaxTheme)
        podcasts.resize(kMaxTheme);
    return podcasts;
}

std::optional<QList<PodcastTrouve>> AnnuairePodcasts::podcastsDeLaReponse(const QByteArray& reponse,
                                                                          const std::optional<QString>& genre) {
    const auto resultats = lireReponse(reponse);
    if (!resultats)
        return std::nullopt;
    QList<PodcastTrouve> podcasts;
    QSet<QString> vus;
    for (const Resultat& resultat : *resultats) {
        // Looks for the genre anywhere in the result's list, not just in first place.
        if (genre && !resultat.genres.contains(*genre))
            continue;
        // Title and feed must be present and the feed not empty. A missing author is no reason to
        // drop a result: it becomes an empty string.
        if (!resultat.titre || !resultat.flux || resultat.flux->isEmpty() || vus.contains(*resultat.flux))
            continue;
        // Recorded only once the result is accepted, so a rejected one does not hide a later,
        // complete result with the same feed.
        vus.insert(*resultat.flux);
        podcasts.append(PodcastTrouve{*resultat.titre, resultat.auteur.value_or(QString()), *resultat.flux});
    }
    return podcasts;
}

const QList<ThemePodcast>& AnnuairePodcasts::themesPodcasts() {
    struct Ligne {
        const char* titre;
        std::initializer_list<const char*> mots;
        const char* genre;
    };
    // Built once (thread-safe static), in the interface language then in force.
    static const QList<ThemePodcast> themes = [] {
        // Title, search words, genre. Words are translated like titles, so the searches themselves
        // are made in the interface language. A null genre means that the theme is not filtered.
        const Ligne lignes[] = {
            {cleTraduction("Actualité et information"), {cleTraduction("actualité"), cleTraduction("info")}, "1489"},
            {cleTraduction("Histoire"), {cleTraduction("histoire")}, "1487"},
            {cleTraduction("Sciences"), {cleTraduction("science"), cleTraduction("sciences")}, "1533"},
            {cleTraduction("Société et culture"), {cleTraduction("société"), cleTraduction("culture")}, "1324"},
            {cleTraduction("Humour"), {cleTraduction("humour"), cleTraduction("rire")}, "1303"},
            {cleTraduction("Fictions et contes"), {cleTraduction("fiction"), cleTraduction("contes")}, "1483"},
            {cleTraduction("Faits divers et enquêtes"), {cleTraduction("crime"), cleTraduction("enquête")}, "1488"},
            {cleTraduction("Musique"), {cleTraduction("musique")}, "1310"},
            {cleTraduction("Sport"), {cleTraduction("sport"), cleTraduction("football")}, "1545"},
            {cleTraduction("Technologie"), {cleTraduction("technologie"), cleTraduction("tech")}, "1318"},
            {cleTraduction("Santé et bien-être"), {cleTraduction("santé"), cleTraduction("bien-être")}, "1512"},
            {cleTraduction("Économie et entreprise"), {cleTraduction("économie"), cleTraduction("entreprise")}, "1321"},
            {cleTraduction("Apprendre et langues"), {cleTraduction("apprendre"), cleTraduction("langue")}, "1304"},
            {cleTraduction("Enfants et famille"),
             {cleTraduction("enfants"), cleTraduction("histoires pour enfants")},
             "1305"},
            {cleTraduction("Cinéma et séries"), {cleTraduction("cinéma"), cleTraduction("séries")}, "1309"},
            {cleTraduction("Livres et arts"), {cleTraduction("livres"), cleTraduction("littérature")}, "1301"},
            {cleTraduction("Loisirs, cuisine et jeux"),
             {cleTraduction("cuisine"), cleTraduction("jeux vidéo")},
             "1502"},
            {cleTraduction("Religion et spiritualité"),
             {cleTraduction("spiritualité"), cleTraduction("religion")},
             "1314"},
            {cleTraduction("Handicap et accessibilité"),
             {cleTraduction("handicap"), cleTraduction("malvoyant"), cleTraduction("accessibilité")},
             nullptr},
        };
        QList<ThemePodcast> liste;
        for (const Ligne& ligne : lignes) {
            ThemePodcast theme;
            theme.titre = traduire(ligne.titre, {});
            for (const char* mot : ligne.mots)
                theme.mots.append(traduire(mot, {}));
            // Left unset for a null genre; podcastsDeLaReponse then lets every genre through.
            if (ligne.genre)
                theme.genre = QString::fromLatin1(ligne.genre);
            liste.append(theme);
        }
        return liste;
    }();
    return themes;
}

/*
 * Keeps the podcast tool's memory in the user settings, with no cache between calls: each function
 * opens the settings, reads a whole value, and a change writes the whole value back. Episodes are
 * identified by their address and podcasts by their feed address. Followed podcasts and the last
 * episode are stored as JSON, positions as a map from address to seconds, and finished episodes as
 * a list whose order runs from the oldest mark to the newest. Finishing an episode touches two of
 * these tables, since its position is forgotten at the same time.
 */
#include "podcasts/MemoirePodcasts.h"

#include "app/ErreurSysteme.h"
#include "app/Langue.h"
#include "platform/Dossiers.h"
#include "settings/Hachage.h"

#include <QCollator>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace MemoirePodcasts {

namespace {
const QString kAbonnements = QStringLiteral("podcast.abonnements");
const QString kPositions = QStringLiteral("podcast.positions");
const QString kTermines = QStringLiteral("podcast.termines");
const QString kDernier = QStringLiteral("podcast.dernier");
const QString kVitesse = QStringLiteral("podcast.vitesse");

// A missing value or one of another type reads as an empty table, so the next write replaces it
// with a proper map.
QVariantMap lirePositions(QSettings& reglages) {
    const QVariant valeur = reglages.value(kPositions);
    if (valeur.typeId() != QMetaType::QVariantMap)
        return {};
    return valeur.toMap();
}

// Accepts a number or its text form, since a settings file may give back "12.5" as text. Text that
// is no number, NaN and infinity give nothing.
std::optional<double> nombre(const QVariant& valeur) {
    if (!valeur.isValid())
        return std::nullopt;
    bool ok = false;
    const double resultat = valeur.toDouble(&ok);
    if (!ok || !std::isfinite(resultat))
        return std::nullopt;
    return resultat;
}

QStringList lireTermines(QSettings& reglages) {
    const QVariant valeur = reglages.value(kTermines);
    // A list of one text is read back from the settings file as a plain text.
    if (valeur.typeId() == QMetaType::QString)
        return {valeur.toString()};
    if (valeur.typeId() != QMetaType::QStringList && valeur.typeId() != QMetaType::QVariantList)
        return {};
    return valeur.toStringList();
}
} // namespace

QList<PodcastTrouve> abonnements() {
    const auto liste = podcastsDepuisJson(Dossiers::reglages()->value(kAbonnements).toByteArray());
    return liste.value_or(QList<PodcastTrouve>());
}

bool abonnements(const QList<PodcastTrouve>& podcasts) {
    return enregistrerReglage(*Dossiers::reglages(), kAbonnements, podcastsEnJson(podcasts));
}

bool estSuivi(const QString& flux) {
    const QList<PodcastTrouve> liste = abonnements();
    return std::any_of(liste.begin(), liste.end(), [&](const PodcastTrouve& p) { return p.flux == flux; });
}

// A feed already followed counts as success and nothing is written: the stored title and author
// stay, even if this podcast carries others.
bool suivrePodcast(const PodcastTrouve& podcast) {
    QList<PodcastTrouve> liste = abonnements();
    if (std::any_of(liste.begin(), liste.end(), [&](const PodcastTrouve& p) { return p.flux == podcast.flux; }))
        return true;
    liste.append(podcast);
    // Compares by the rules of the language rather than by character code, which would put "Écho"
    // after "Zoo".
    QCollator collation(localeCourante());
    collation.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(liste.begin(), liste.end(), [&](const PodcastTrouve& a, const PodcastTrouve& b) {
        return collation.compare(a.titre, b.titre) < 0;
    });
    return abonnements(liste);
}

// An address that is not followed removes nothing and still gives the result of the write.
bool nePlusSuivre(const QString& flux) {
    QList<PodcastTrouve> liste = abonnements();
    liste.removeIf([&](const PodcastTrouve& p) { return p.flux == flux; });
    return abonnements(liste);
}

double positionEpisode(const EpisodePodcast& episode) {
    const auto reglages = Dossiers::reglages();
    return nombre(lirePositions(*reglages).value(episode.adresse)).value_or(0.0);
}

// Zero, a negative number, NaN or infinity removes the entry; marquerTermine passes 0 for that
// purpose.
void positionEpisode(const EpisodePodcast& episode, double secondes) {
    const auto reglages = Dossiers::reglages();
    QVariantMap table = lirePositions(*reglages);
    if (secondes > 0 && std::isfinite(secondes))
        table.insert(episode.adresse, secondes);
    else
        table.remove(episode.adresse);
    // A call adds at most one address, so removing a single entry brings a table of 1001 back to
    // 1000.
    if (table.size() > kPositionsMax) {
        // The table records no age: the first other address in key order leaves.
        for (auto it = table.begin(); it != table.end(); ++it) {
            // Spares the episode just stored, which would otherwise be dropped at once whenever
            // its address sorts first.
            if (it.key() != episode.adresse) {
                table.erase(it);
                break;
            }
        }
    }
    reglages->setValue(kPositions, table);
}

bool estTermine(const EpisodePodcast& episode) {
    const auto reglages = Dossiers::reglages();
    return lireTermines(*reglages).contains(episode.adresse);
}

QSet<QString> adressesTerminees() {
    const auto reglages = Dossiers::reglages();
    const QStringList liste = lireTermines(*reglages);
    return QSet<QString>(liste.begin(), liste.end());
}

// Entries that hold no usable number are left out, so a missing address here matches the 0 that
// positionEpisode gives.
QHash<QString, double> positionsEpisodes() {
    const auto reglages = Dossiers::reglages();
    const QVariantMap table = lirePositions(*reglages);
    QHash<QString, double> positions;
    positions.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (const auto secondes = nombre(it.value()))
            positions.insert(it.key(), *secondes);
    return positions;
}

void marquerTermine(const EpisodePodcast& episode, bool termine) {
    // The list is read in its own block, so that this settings object is closed before
    // positionEpisode opens another one to write.
    QStringList liste;
    {
        const auto reglages = Dossiers::reglages();
        liste = lireTermines(*reglages);
    }
    // Removing before appending keeps each address once and moves an episode finished again to the
    // newest end. With termine false, the removal is all that happens and the stored position is
    // untouched.
    liste.removeAll(episode.adresse);
    if (termine) {
        liste.append(episode.adresse);
        positionEpisode(episode, 0);
    }
    // Cuts from the front, where the oldest marks are: with 3001 addresses, mid(1) keeps the last
    // 3000.
    if (liste.size() > kTerminesMax)
        liste = liste.mid(liste.size() - kTerminesMax);
    Dossiers::reglages()->setValue(kTermines, liste);
}

// The episode and its podcast are needed together; if either cannot be read, there is no last
// episode.
std::optional<Derniere> derniereEcoute() {
    const QJsonDocument document = QJsonDocument::fromJson(Dossiers::reglages()->value(kDernier).toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const auto episode = EpisodePodcast::depuisJson(document.object().value(QLatin1String("episode")));
    const auto podcast = PodcastTrouve::depuisJson(document.object().value(QLatin1String("podcast")));
    if (!episode || !podcast)
        return std::nullopt;
    return Derniere{*episode, *podcast};
}

void memoriserDerniere(const std::optional<Derniere>& derniere) {
    const auto reglages = Dossiers::reglages();
    const std::optional<QJsonObject> episode = derniere ? derniere->episode.versJson() : std::nullopt;
    if (!episode) {
        reglages->remove(kDernier);
        return;
    }
    // Reading derniere is sound here: episode holds a value only when derniere does, and the other
    // case has returned above.
    const QJsonObject objet{{"episode", *episode}, {"podcast", derniere->podcast.versJson()}};
    reglages->setValue(kDernier, QJsonDocument(objet).toJson(QJsonDocument::Compact));
}

float vitesseLecture() {
    const auto vitesse = nombre(Dossiers::reglages()->value(kVitesse));
    // The second test is made on the float, because a double such as 1e300 is finite but too large
    // for one. Writing the first as !(x > 0) also refuses NaN.
    if (!vitesse || !(*vitesse > 0) || !std::isfinite(float(*vitesse)))
        return 1.0f;
    return float(*vitesse);
}

void ecrireVitesseLecture(float vitesse) {
    Dossiers::reglages()->setValue(kVitesse, vitesse);
}

QString dossierCacheFlux() {
    return Dossiers::programme() + QStringLiteral("/podcasts");
}

QString fichierCacheFlux(const PodcastTrouve& podcast) {
    // The hash gives a name of fixed length without the slashes and other characters of an address
    // that a file name cannot hold, and the same feed finds its copy again.
    return dossierCacheFlux() + QLatin1Char('/') + sha256Hexa(podcast.flux) + QStringLiteral(".xml");
}

void oublierPodcasts() {
    {
        const auto reglages = Dossiers::reglages();
        for (const QString& cle : {kAbonnements, kPositions, kTermines, kDernier, kVitesse})
            reglages->remove(cle);
    }
    QDir(dossierCacheFlux()).removeRecursively();
}

// Sorts each run of dated episodes on its own, with the undated ones as fixed borders: days 3, 5,
// none, 1, 4 become 5, 3, none, 4, 1. A single sort over the whole list would have no consistent
// place for an episode without a date.
void ordonnerEpisodes(QList<EpisodePodcast>& episodes) {
    auto debut = episodes.begin();
    while (debut != episodes.end()) {
        if (!debut->date) {
            ++debut;
            continue;
        }
        auto fin = std::find_if(debut, episodes.end(), [](const EpisodePodcast& e) { return !e.date; });
        // The run holds dated episodes only, which is what allows the comparison to read both
        // dates without a test.
        std::stable_sort(debut, fin,
                         [](const EpisodePodcast& a, const EpisodePodcast& b) { return *a.date > *b.date; });
        debut = fin;
    }
}

} // namespace MemoirePodcasts

#pragma once

#include "podcasts/PodcastTrouve.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the podcast tool remembers in the user settings: the followed podcasts, where each
// episode was left, the finished episodes, the last episode started and the playback speed;
// and where the offline copies of the feeds live. Every read goes to the settings afresh; an
// unreadable stored value reads as its default. Main thread, except `fichierCacheFlux`.
namespace MemoirePodcasts {

// The last episode started and the podcast it belongs to.
struct Derniere {
    EpisodePodcast episode;
    PodcastTrouve podcast;
    bool operator==(const Derniere&) const = default;
};

inline constexpr int kPositionsMax = 1000;
inline constexpr int kTerminesMax = 3000;

// Followed podcasts, in title order. A change that cannot be written is said (the reason with it)
// and gives false: the stored list stays as it was.
QList<PodcastTrouve> abonnements();
bool abonnements(const QList<PodcastTrouve>& podcasts);
bool estSuivi(const QString& flux);
// Added once per feed address, then the list is put in title order (stable, case-insensitive in
// the interface language).
bool suivrePodcast(const PodcastTrouve& podcast);
bool nePlusSuivre(const QString& flux);

// Seconds; 0 when nothing is stored.
double positionEpisode(const EpisodePodcast& episode);
// Above 0 stores, otherwise forgets; the table never keeps more than 1000 episodes.
void positionEpisode(const EpisodePodcast& episode, double secondes);

bool estTermine(const EpisodePodcast& episode);
// The whole tables at once, for a list of episodes: finished addresses, and positions by address.
QSet<QString> adressesTerminees();
QHash<QString, double> positionsEpisodes();
// Finished: moved to the end of the list (3000 kept) and its position forgotten.
void marquerTermine(const EpisodePodcast& episode, bool termine);

std::optional<Derniere> derniereEcoute();
// Nothing, or a value JSON cannot hold, removes the key.
void memoriserDerniere(const std::optional<Derniere>& derniere);

// "podcast.vitesse"; 1.0 unless it holds a finite number above 0 (the engine refuses others).
float vitesseLecture();
void ecrireVitesseLecture(float vitesse);

// The folder of the feed copies and one podcast's copy (named after its own feed address).
// Nothing is created.
QString dossierCacheFlux();
QString fichierCacheFlux(const PodcastTrouve& podcast);

// Preferences reset: every key above, then the folder of feed copies.
void oublierPodcasts();

// The episodes of one feed in listening order: each run of dated episodes newest first (ties in
// feed order), every undated episode kept at its place in the feed.
void ordonnerEpisodes(QList<EpisodePodcast>& episodes);

} // namespace MemoirePodcasts

#pragma once

#include "podcasts/PodcastTrouve.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// A podcast's feed turned into its episodes: download (secure address first), the offline copy
// kept beside the program's settings, and the RSS/Atom reader with its date, length and HTML
// helpers. Reading never crashes on hostile bytes (depth, size and entity limits).
namespace FluxPodcasts {

inline constexpr double kDelai = 25;
inline constexpr qint64 kTailleMax = 50 * 1024 * 1024;
inline constexpr int kEpisodesMax = 300;

// How a feed is fetched: the body of a good answer, or nothing. Blocks.
using Telechargement = std::function<std::optional<QByteArray>(const QUrl&)>;
// The shared blocking request with the feeds' time-out and size cap.
std::optional<QByteArray> telecharger(const QUrl& adresse);

// The addresses tried for a feed, in order: the https form of an "http://" address first.
// Only http and https addresses are ever fetched.
QList<QUrl> adressesAEssayer(const QString& flux);

// From the network when an address gives a feed with episodes (its copy then replaced), else
// from the offline copy; nothing when neither gives a readable feed. Blocks its worker.
std::optional<QList<EpisodePodcast>> chargerEpisodes(const PodcastTrouve& podcast,
                                                     const Telechargement& telechargement = telecharger);

// At most 300 episodes in listening order; nothing when the bytes are not a readable feed. A
// parse stopped by bad bytes keeps the items read before.
std::optional<QList<EpisodePodcast>> lireFlux(const QByteArray& octets);
// The same, and whether the whole feed read without error (a body cut short did not).
struct LectureEntiere {
    std::optional<QList<EpisodePodcast>> episodes;
    bool entier = false;
};
LectureEntiere lireFluxEntier(const QByteArray& octets);

std::optional<QDateTime> lireDatePublication(const QString& texte);
// Seconds ("3600", "1:02:03"), above 0, or nothing.
std::optional<double> lireDuree(const QString& texte);
// Tags dropped, line breaks kept, the usual entities replaced, blanks folded.
QString texteSansBalises(const QString& texte);

} // namespace FluxPodcasts

// Any bytes as the stored followed list and as a stored episode: a value or nothing, never a
// crash; what reads back is written and read again unchanged.
#include "podcasts/PodcastTrouve.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    if (const auto podcasts = podcastsDepuisJson(octets))
        if (podcastsDepuisJson(podcastsEnJson(*podcasts)) != podcasts)
            __builtin_trap();
    const QJsonDocument document = QJsonDocument::fromJson(octets);
    if (const auto episode = EpisodePodcast::depuisJson(document.object())) {
        if (const auto objet = episode->versJson()) {
            const auto relu = EpisodePodcast::depuisJson(*objet);
            if (!relu || relu->titre != episode->titre || relu->adresse != episode->adresse ||
                relu->resume != episode->resume || bool(relu->date) != bool(episode->date))
                __builtin_trap();
        }
    }
    return 0;
}

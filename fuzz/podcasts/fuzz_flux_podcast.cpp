// Any bytes as a feed: episodes or nothing, never a crash; at most 300, each with an address
// and a length above 0 when present.
#include "podcasts/FluxPodcasts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto episodes = FluxPodcasts::lireFlux(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!episodes)
        return 0;
    if (episodes->size() > FluxPodcasts::kEpisodesMax)
        __builtin_trap();
    for (const EpisodePodcast& episode : *episodes) {
        if (episode.adresse.isEmpty())
            __builtin_trap();
        if (episode.duree && !(*episode.duree > 0))
            __builtin_trap();
    }
    return 0;
}

// Any bytes as the search service's answer, with and without a genre: podcasts or nothing,
// each with a feed address, never two with the same one; the genre only ever narrows.
#include "podcasts/AnnuairePodcasts.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const auto tous = AnnuairePodcasts::podcastsDeLaReponse(octets, std::nullopt);
    const auto genre = AnnuairePodcasts::podcastsDeLaReponse(octets, QStringLiteral("1303"));
    if (bool(tous) != bool(genre))
        __builtin_trap();
    if (!tous)
        return 0;
    QSet<QString> flux;
    for (const PodcastTrouve& podcast : *tous) {
        if (podcast.flux.isEmpty() || flux.contains(podcast.flux))
            __builtin_trap();
        flux.insert(podcast.flux);
    }
    for (const PodcastTrouve& podcast : *genre)
        if (!flux.contains(podcast.flux))
            __builtin_trap();
    return 0;
}

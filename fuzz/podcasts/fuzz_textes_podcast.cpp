// Any text as a publication date, a length and HTML: never a crash; a length is above 0 and
// finite; cleaned text has no empty line and no blank at a line's edges.
#include "podcasts/FluxPodcasts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    if (const auto date = FluxPodcasts::lireDatePublication(texte); date && !date->isValid())
        __builtin_trap();
    if (const auto duree = FluxPodcasts::lireDuree(texte); duree && !(std::isfinite(*duree) && *duree > 0))
        __builtin_trap();
    const QString propre = FluxPodcasts::texteSansBalises(texte);
    for (const QString& ligne : propre.split(QLatin1Char('\n'))) {
        if (propre.isEmpty())
            break;
        if (ligne.isEmpty() || ligne.startsWith(QLatin1Char(' ')) || ligne.endsWith(QLatin1Char(' ')))
            __builtin_trap();
    }
    return 0;
}

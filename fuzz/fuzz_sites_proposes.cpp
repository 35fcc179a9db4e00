// Any bytes given as the suggested-sites answer: a list or nothing, never a crash. A list read
// holds normalised, distinct addresses with trimmed, non-empty names, and normalising it again
// changes nothing.
#include "settings/AdresseWeb.h"
#include "settings/SitesProposes.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto sites =
        SitesProposes::decoderSitesProposes(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!sites)
        return 0;
    QSet<QString> adresses;
    for (const Site& site : *sites) {
        if (site.name.isEmpty() || site.name != site.name.trimmed() || normaliserAdresse(site.url) != site.url ||
            adresses.contains(site.url))
            __builtin_trap();
        adresses.insert(site.url);
    }
    if (SitesProposes::normaliserSitesProposes(*sites) != *sites)
        __builtin_trap();
    return 0;
}

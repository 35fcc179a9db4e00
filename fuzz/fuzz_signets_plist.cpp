// Any bytes given as a property-list bookmarks file (XML or binary): a list of sites or nothing,
// never a crash. Every site read has a non-empty name and an address the rule accepts as it is.
#include "settings/AdresseWeb.h"
#include "settings/LecteurSignets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto sites = LecteurSignets::lirePlist(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!sites)
        return 0;
    for (const Site& site : *sites) {
        if (site.name.isEmpty() || normaliserAdresse(site.url) != site.url)
            __builtin_trap();
    }
    return 0;
}

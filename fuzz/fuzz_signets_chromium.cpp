// Any bytes given as a Chromium bookmarks file: a list of sites or nothing, never a crash. Every
// site read has a non-empty name and an address the address rule accepts as it is.
#include "SitesLus.h"
#include "settings/LecteurSignets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    verifierSitesLus(
        LecteurSignets::lireChromium(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille))));
    return 0;
}

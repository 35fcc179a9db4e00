// Any zip bytes: the Word/OpenDocument reader gives text or nothing, within its limits, never a
// crash or a hang.
#include "documents/LecteurOffice.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    // Small limits keep each run fast; the limits themselves are what is exercised.
    const TexteDocument texte = lireOfficeMemoire(octets, LimitesOffice{1 << 20, 200, 4 << 20, 1 << 20});
    if (texte && texte->size() > (1 << 20))
        __builtin_trap();
    return 0;
}

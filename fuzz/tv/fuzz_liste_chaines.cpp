// Any bytes as an operator's channel-list document: a non-empty set of names or nothing.
#include "tv/ArchiveTV.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto liste =
        ArchiveTV::lireListeChaines(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (liste && liste->isEmpty())
        __builtin_trap();
    return 0;
}

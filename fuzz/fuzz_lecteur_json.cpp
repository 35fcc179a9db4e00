// Any bytes as a JSON text: the one-pass reader takes exactly the texts Qt's parser takes, and
// when its sorted reading goes through, it meets the keys and strings in the order a walk over
// Qt's document meets them, with the same texts.
#include "support/TextesJson.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const auto parQt = textesDeQt(octets);
    LecteurJson json(octets);
    if (json.lireRacine([&] { return json.sauter(); }) != bool(parQt))
        __builtin_trap();
    if (const auto lus = textesLusEnOrdre(octets); lus && (!parQt || *lus != *parQt))
        __builtin_trap();
    return 0;
}

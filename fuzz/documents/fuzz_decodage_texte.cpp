// Any bytes: plain-text decoding refuses binary data (NUL bytes outside a UTF-16/32 mark) and
// otherwise always gives a text, never a crash.
#include "documents/DecodageTexte.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const std::optional<QString> texte = decoderTexte(octets);
    const bool marque16ou32 = octets.startsWith("\xFF\xFE") || octets.startsWith("\xFE\xFF") ||
                              octets.startsWith(QByteArrayView("\0\0\xFE\xFF", 4));
    if (texte && octets.contains('\0') && !marque16ou32)
        __builtin_trap();
    if (!texte && !estBinaire(octets))
        __builtin_trap();
    return 0;
}

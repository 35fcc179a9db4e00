// Any bytes: the RTF reader gives text or nothing, never a crash, a hang or a lone surrogate.
#include "documents/LecteurRtf.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets =
        QByteArray("{\\rtf1") + QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    if (const TexteDocument texte = lireRtf(octets)) {
        for (qsizetype i = 0; i < texte->size(); ++i) {
            const QChar c = texte->at(i);
            if (c.isHighSurrogate() && i + 1 < texte->size() && texte->at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                __builtin_trap();
        }
    }
    return 0;
}

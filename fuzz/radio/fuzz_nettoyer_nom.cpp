// Any text as a station name: a spoken name or a refusal, never a crash. A name kept has no
// blank at its ends nor two blanks in a row, and its search form holds letters, marks and digits.
#include "radio/AnnuaireRadio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString brut = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const auto nom = AnnuaireRadio::nettoyerNom(brut);
    const QString forme = AnnuaireRadio::nettoyerRecherche(brut);
    for (QChar c : forme)
        if (c.isSpace() || c.isPunct())
            __builtin_trap();
    if (!nom)
        return 0;
    if (nom->isEmpty() || nom->startsWith(QLatin1Char(' ')) || nom->endsWith(QLatin1Char(' ')) ||
        nom->contains(QLatin1String("  ")))
        __builtin_trap();
    AnnuaireRadio::scoreNom(*nom, forme);
    return 0;
}

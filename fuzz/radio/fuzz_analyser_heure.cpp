// Any text typed as a time of day: an hour and a minute in range, or nothing; never a crash.
#include "radio/HeureSaisie.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    if (const auto heure = HeureSaisie::analyserHeure(texte))
        if (heure->heure < 0 || heure->heure > 23 || heure->minute < 0 || heure->minute > 59)
            __builtin_trap();
    return 0;
}

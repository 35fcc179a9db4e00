// Any typed text as a day: nothing or an offset from 0 to 7, never a crash.
#include "tv/SaisieJour.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    for (const QDate jour : {QDate(2026, 6, 10), QDate(2026, 2, 28), QDate(2026, 12, 31)}) {
        const auto decalage = SaisieJour::decalageJour(texte, QDateTime(jour, QTime(12, 0)));
        if (decalage && (*decalage < 0 || *decalage > 7))
            __builtin_trap();
    }
    return 0;
}

// Any recognised text as a dictated address, in every language: never a crash, and the address
// has no white space, no ".." and no dot at either end.
#include "voice/MotsParles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    for (const Langue langue : kToutesLesLangues) {
        const QString adresse = adresseDictee(texte, langue);
        for (const QChar c : adresse)
            if (c.isSpace())
                __builtin_trap();
        if (adresse.contains(QLatin1String("..")) || adresse.startsWith(u'.') || adresse.endsWith(u'.'))
            __builtin_trap();
        adresseParlee(adresse, langue);
    }
    return 0;
}

// Any bytes as a listings file: read or refused, never a crash; what is read is usable (a
// start, a channel, a non-empty trimmed title, texts within their cap) and progress stays below
// 100, each value once, rising.
#include "tv/LecteurXMLTV.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    LecteurXMLTV lecteur;
    int dernier = -1;
    lecteur.surProgression = [&dernier](int p) {
        if (p <= dernier || p > 99)
            __builtin_trap();
        dernier = p;
    };
    lecteur.analyserDonnees(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    for (const EmissionTV& e : lecteur.emissions)
        if (!e.debut.isValid() || e.chaine.isEmpty() || e.titre.isEmpty() || e.titre != e.titre.trimmed() ||
            e.titre.size() > LecteurXMLTV::kTexteMax)
            __builtin_trap();
    for (const QString& nom : lecteur.chaines)
        if (nom.isEmpty() || nom != nom.trimmed())
            __builtin_trap();
    return 0;
}

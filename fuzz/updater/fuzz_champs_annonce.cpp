// Any signed part: reading its fields never crashes, and a notice read keeps every field rule.
#include "updater/AnnonceMiseAJour.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    static const QString prefixe = QStringLiteral("https://maj.exemple.fr/telechargement/");
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const auto annonce = lireChampsAnnonce(message, QString::fromUtf8(kEnteteAnnonce), prefixe);
    if (!annonce)
        return 0;
    if (annonce->taille <= 0 || annonce->sha256.size() != 64 || !annonce->adresse.startsWith(prefixe) ||
        annonce->version.isEmpty() || annonce->version.startsWith(QLatin1Char('.')) ||
        annonce->version.endsWith(QLatin1Char('.')) || annonce->version.contains(QLatin1String("..")))
        __builtin_trap();
    // Comparing a version with itself is never "later".
    if (estPlusRecente(annonce->version, annonce->version))
        __builtin_trap();
    return 0;
}

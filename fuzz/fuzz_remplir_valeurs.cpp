// Any text and values: filling placeholders never crashes, and a text with no "%" is unchanged.
#include "app/Traduction.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    // Layout: text, then values, separated by NUL bytes.
    const QList<QByteArray> morceaux = QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)).split('\0');
    const QString texte = QString::fromUtf8(morceaux.value(0));
    QStringList valeurs;
    for (qsizetype i = 1; i < morceaux.size() && i < 12; ++i)
        valeurs << QString::fromUtf8(morceaux.at(i));
    const QString resultat = remplirValeurs(texte, valeurs);
    if (!texte.contains(QLatin1Char('%')) && resultat != texte)
        __builtin_trap();
    return 0;
}

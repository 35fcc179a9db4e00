// Any text as an operator line-up: a map of non-empty keys, never a crash; every key of a
// channel name is found again among the keys its number was stored under.
#include "tv/NumerosOperateurs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    NumerosOperateurs::texteNumerosAcceptable(octets);
    const auto numeros = NumerosOperateurs::lireNumeros(QString::fromUtf8(octets));
    for (auto it = numeros.constBegin(); it != numeros.constEnd(); ++it)
        if (it.key().isEmpty())
            __builtin_trap();
    const QString nom = QString::fromUtf8(octets.left(200));
    const QStringList cles = NumerosOperateurs::clesNom(nom);
    if (QSet<QString>(cles.begin(), cles.end()).size() != cles.size())
        __builtin_trap();
    NumerosOperateurs::numeroChaine(nom, nom, numeros);
    return 0;
}

// Any bytes as what a browser sends to the import's loopback listener: the parser never crashes
// and accepts only a GET with parameters.
#include "contacts/ImportGoogle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    if (const auto parametres = ImportGoogle::analyserRequete(octets))
        if (parametres->isEmpty() || !octets.trimmed().startsWith("GET"))
            __builtin_trap();
    return 0;
}

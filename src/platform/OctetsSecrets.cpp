#include "platform/OctetsSecrets.h"

#include <cstring>

void effacerOctets(void* octets, std::size_t taille) {
    if (taille > 0)
        explicit_bzero(octets, taille);
}

bool memesOctets(const void* a, const void* b, std::size_t taille) {
    // Every byte is read whatever the first difference; the volatile keeps the loop whole.
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < taille; ++i)
        difference = difference | (x[i] ^ y[i]);
    return difference == 0;
}

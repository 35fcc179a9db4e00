#pragma once

#include <cstddef>

// Secrets in memory: wiped so that the compiler cannot leave the write out, and compared in a
// time that does not depend on where they differ.
void effacerOctets(void* octets, std::size_t taille);
bool memesOctets(const void* a, const void* b, std::size_t taille);

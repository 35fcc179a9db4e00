// Any bytes stored as the alarm: a setting or nothing, never a crash; a setting read is written
// back and read again unchanged.
#include "radio/ReveilRadio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto reglage =
        ReglageReveil::depuisJson(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (reglage && ReglageReveil::depuisJson(reglage->versJson()) != reglage)
        __builtin_trap();
    return 0;
}

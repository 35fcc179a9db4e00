// Any bytes as the stored favourites: the readable stations, never a crash; what is written back
// reads the same and is wholly readable.
#include "radio/StationRadio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const StationsLues lues =
        lireStationsTolerant(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    const StationsLues relues = lireStationsTolerant(stationsEnJson(lues.stations));
    if (relues.illisible || relues.stations != lues.stations)
        __builtin_trap();
    return 0;
}

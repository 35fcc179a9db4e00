// Any bytes as a folder cache: a list or nothing, never a crash. A list read and cleaned again
// has no country and survives being written and read back.
#include "radio/AnnuaireRadio.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto stations = stationsDepuisJson(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!stations)
        return 0;
    const QList<StationRadio> liste = AnnuaireRadio::normaliserListe(*stations);
    if (liste.size() > stations->size())
        __builtin_trap();
    for (const StationRadio& station : liste)
        if (station.pays)
            __builtin_trap();
    if (stationsDepuisJson(stationsEnJson(liste)) != liste)
        __builtin_trap();
    return 0;
}

// Any bytes given as a settings file: a configuration or a refusal, never a crash. What is read
// writes back and reads again with the same entries, and a second round changes nothing more
// (a name replaced by its address is trimmed once, as every name is).
#include "settings/Configuration.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto lue =
        Configuration::depuisTexteJson(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!lue)
        return 0;
    const auto relue = Configuration::depuisTexteJson(lue->versTexteJson());
    if (!relue || relue->sites.size() != lue->sites.size() || relue->contacts.size() != lue->contacts.size() ||
        relue->password != lue->password || relue->coffre != lue->coffre || relue->scheme != lue->scheme)
        __builtin_trap();
    const auto encore = Configuration::depuisTexteJson(relue->versTexteJson());
    if (!encore || !(*encore == *relue))
        __builtin_trap();
    return 0;
}

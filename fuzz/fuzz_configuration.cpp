// Any bytes given as a settings file: a configuration or a refusal, never a crash. What is read
// writes back and reads again with the same entries, and a second round changes nothing more
// (a name replaced by its address is trimmed once, as every name is). The same bytes read as an
// opened sealed list give the sites Qt's parser gives.
#include "settings/Configuration.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(octets, &erreur);
    const bool tableau = erreur.error == QJsonParseError::NoError && document.isArray();
    const auto sites = sitesDepuisTexteJson(octets);
    if (bool(sites) != tableau || (tableau && *sites != sitesDepuisJson(document.array())))
        __builtin_trap();

    const auto lue = Configuration::depuisTexteJson(octets);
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

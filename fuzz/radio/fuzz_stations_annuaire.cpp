// Any bytes as a directory answer: records or nothing, never a crash. Converted lists hold
// http(s) addresses, spoken names, one station per search form and per stream; search results
// are at most 100.
#include "radio/AnnuaireRadio.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto brutes =
        AnnuaireRadio::decoderStations(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!brutes)
        return 0;
    QSet<QString> formes;
    QSet<QString> adresses;
    for (const StationRadio& station : AnnuaireRadio::convertir(*brutes, QStringLiteral("FR"))) {
        const QString forme = AnnuaireRadio::nettoyerRecherche(station.nom);
        const QString adresse = AnnuaireRadio::cleAdresse(station.adresse);
        if (!station.adresse.startsWith(QLatin1String("http")) || station.nom.isEmpty() || station.pays ||
            formes.contains(forme) || adresses.contains(adresse))
            __builtin_trap();
        formes.insert(forme);
        adresses.insert(adresse);
    }
    const auto resultats =
        AnnuaireRadio::classerResultats(AnnuaireRadio::convertirRecherche(*brutes), QStringLiteral("a"));
    if (resultats.size() > 100)
        __builtin_trap();
    return 0;
}

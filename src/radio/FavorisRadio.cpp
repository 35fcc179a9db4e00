/*
 * Keeps the favourites as a single JSON value in the settings. Each change reads the list, edits
 * it and writes it back whole through enregistrer(), so two overlapping changes would lose one of
 * them.
 */
#include "radio/FavorisRadio.h"

#include "app/ErreurSysteme.h"
#include "platform/Dossiers.h"

#include <QSettings>

namespace {
const QString kCle = QStringLiteral("radio.favoris");
const QString kCleIllisible = QStringLiteral("radio.favoris.illisible");
} // namespace

namespace FavorisRadio {

QList<StationRadio> liste() {
    return lireStationsTolerant(Dossiers::reglages()->value(kCle).toByteArray()).stations;
}

bool enregistrer(const QList<StationRadio>& stations) {
    const auto reglages = Dossiers::reglages();
    const QByteArray ancien = reglages->value(kCle).toByteArray();
    // Must run before the new value is written, as that overwrites the unreadable one. A readable
    // value leaves an earlier copy untouched.
    if (lireStationsTolerant(ancien).illisible)
        reglages->setValue(kCleIllisible, ancien);
    return enregistrerReglage(*reglages, kCle, stationsEnJson(stations));
}

bool estFavori(const QString& id) {
    const QList<StationRadio> stations = liste();
    return std::any_of(stations.cbegin(), stations.cend(), [&](const StationRadio& s) { return s.id == id; });
}

// Matches by id alone, so a station whose other details have changed still finds its stored entry.
// Callers must tell an empty result (not written) from a contained false (removed).
std::optional<bool> basculerFavori(const StationRadio& station) {
    QList<StationRadio> stations = liste();
    for (qsizetype i = 0; i < stations.size(); ++i) {
        if (stations[i].id == station.id) {
            stations.removeAt(i);
            return enregistrer(stations) ? std::optional<bool>(false) : std::nullopt;
        }
    }
    stations.append(station);
    return enregistrer(stations) ? std::optional<bool>(true) : std::nullopt;
}

std::optional<qsizetype> deplacerFavori(qsizetype index, qsizetype pas) {
    QList<StationRadio> stations = liste();
    const qsizetype cible = index + pas;
    // With three entries, index 2 and a step of 1 target 3 and are refused.
    if (index < 0 || index >= stations.size() || cible < 0 || cible >= stations.size())
        return std::nullopt;
    stations.swapItemsAt(index, cible);
    return enregistrer(stations) ? cible : index;
}

void effacer() {
    const auto reglages = Dossiers::reglages();
    reglages->remove(kCle);
    reglages->remove(kCleIllisible);
}

} // namespace FavorisRadio

#include "radio/FavorisRadio.h"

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

void enregistrer(const QList<StationRadio>& stations) {
    const auto reglages = Dossiers::reglages();
    const QByteArray ancien = reglages->value(kCle).toByteArray();
    if (lireStationsTolerant(ancien).illisible)
        reglages->setValue(kCleIllisible, ancien);
    reglages->setValue(kCle, stationsEnJson(stations));
}

bool estFavori(const QString& id) {
    const QList<StationRadio> stations = liste();
    return std::any_of(stations.cbegin(), stations.cend(), [&](const StationRadio& s) { return s.id == id; });
}

bool basculerFavori(const StationRadio& station) {
    QList<StationRadio> stations = liste();
    for (qsizetype i = 0; i < stations.size(); ++i) {
        if (stations[i].id == station.id) {
            stations.removeAt(i);
            enregistrer(stations);
            return false;
        }
    }
    stations.append(station);
    enregistrer(stations);
    return true;
}

std::optional<qsizetype> deplacerFavori(qsizetype index, qsizetype pas) {
    QList<StationRadio> stations = liste();
    const qsizetype cible = index + pas;
    if (index < 0 || index >= stations.size() || cible < 0 || cible >= stations.size())
        return std::nullopt;
    stations.swapItemsAt(index, cible);
    enregistrer(stations);
    return cible;
}

void effacer() {
    const auto reglages = Dossiers::reglages();
    reglages->remove(kCle);
    reglages->remove(kCleIllisible);
}

} // namespace FavorisRadio

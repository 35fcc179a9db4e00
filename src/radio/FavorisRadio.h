#pragma once

#include "radio/StationRadio.h"

#include <QList>
#include <QString>

#include <optional>

// The user's favourite stations, in the user's order, under the data value "radio.favoris" of
// the user settings. No copy in memory: every operation reads the stored list again. Main thread.
//
// A stored value that is partly unreadable keeps its readable stations; before the first write
// replaces it, the value is copied whole to "radio.favoris.illisible", so nothing is lost.
namespace FavorisRadio {
//
// A change that cannot be written is said with the system's reason (enregistrerReglage) and the
// stored list stays as it was.
QList<StationRadio> liste();
bool enregistrer(const QList<StationRadio>& stations);
bool estFavori(const QString& id);
// True when the station was added (at the end), false when its stored copy was removed; nothing
// when that could not be written.
std::optional<bool> basculerFavori(const StationRadio& station);
// Swaps the entry with its neighbour; the new index, or nothing (and nothing written) at the
// edges; `index` itself when the swap could not be written.
std::optional<qsizetype> deplacerFavori(qsizetype index, qsizetype pas);
// Removes the favourites and the copy of an unreadable value.
void effacer();
} // namespace FavorisRadio

#pragma once

#include "tv/ModeleTV.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// What the TV window shows: the numbered channel list and, for each listed channel, its
// programmes by start.
struct GuideTV {
    QList<ChaineTV> chaines;
    QHash<QString, QList<EmissionTV>> emissions;
    // The file was refused as far larger than any listing.
    bool tropGrand = false;

    bool estVide() const { return chaines.isEmpty(); }
};

// Reads a listings file into the guide for a choice (operator channel list empty for TNT).
// `progression` receives 0..99 on the reading thread. Empty when the file cannot be read, is
// too large (`tropGrand`) or no channel survives. Runs on a worker thread; it touches nothing shared but the operator
// maps.
GuideTV lireGuide(const QString& chemin, const ChoixTV& choix, const QSet<QString>& listeOperateur,
                  const std::function<void(int)>& progression = {});

#pragma once

#include "settings/Site.h"

#include <QList>
#include <QString>

// Filters a list of sites by one search text, ignoring case and accents, on the name or the
// address. The folded texts of the last list seen are kept, so that typing one more character
// in a long list only costs the comparisons.
//
//     FiltreSites filtre;
//     QList<int> lignes = filtre.filtrer(config.sites, "ecole");   // finds "École"
class FiltreSites {
public:
    // Indices (ascending) of the sites whose name or address contains the trimmed filter; every
    // index when the trimmed filter is empty.
    QList<int> filtrer(const QList<Site>& sites, const QString& filtre);

    // The comparison form of a text: compatibility decomposition, marks removed, case folded.
    static QString plier(const QString& texte);

    // The status line of the site browser.
    struct Etat {
        QString filtre;         // as typed
        int nombrePerso = 0;    // rows shown in "Mes sites"
        int nombreProposes = 0; // rows shown in the suggested list
        int totalProposes = 0;  // suggested sites, unfiltered
        bool proposesActive = false;
    };
    static QString texteStatut(const Etat& etat);

private:
    QList<Site> m_sites;
    QList<QString> m_noms;
    QList<QString> m_adresses;
};

// Speed of the radio window on the world folder (offscreen): showing "Divers" with 58,000
// stations (rows labelled with one read of the favourites), and Ctrl-B there, which rebuilds
// the rows. Targets: both under 150 ms. The folder's first opening also reads the cache file
// (measured apart by bench_listes_radio).

#include "MesuresBench.h"
#include "platform/LecteurFlux.h"
#include "radio/AnnuaireRadio.h"
#include "radio/FavorisRadio.h"
#include "radio/LecteurRadio.h"
#include "radio/MiseEnVeille.h"
#include "radio/ui/Radio.h"
#include "radio/ui/TableRadio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QTemporaryDir dossier;
    // These variables must be set before anything looks up a folder: the favourites and the list
    // written below then go to the temporary folder, not to the user's own.
    qputenv("XDG_DATA_HOME", dossier.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dossier.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QList<StationRadio> stations;
    // Names are padded to five digits ("Station 00042"), so alphabetical order and index order
    // agree.
    for (int i = 0; i < 58000; ++i)
        stations.append(StationRadio{QStringLiteral("id%1").arg(i),
                                     QStringLiteral("Station %1").arg(i, 5, 10, QChar('0')),
                                     QStringLiteral("https://stream.example.org/%1").arg(i),
                                     {"pop"},
                                     std::nullopt});
    AnnuaireRadio::enregistrerListe(stations, DossierRadio::divers);
    // Each call toggles, so the 50 stations must be distinct and not yet favourites; indexes 0 to
    // 49,000 in steps of 1,000 stay within the list.
    for (int i = 0; i < 50; ++i)
        FavorisRadio::basculerFavori(stations[i * 1000]);

    // The window is built last, so it is destroyed before the player and the timer object it was
    // given.
    LecteurRadio lecteur(AnnuaireRadio{});
    MiseEnVeille veille(lecteur);
    Radio radio(
        lecteur, veille, [] { return nullptr; }, AnnuaireRadio{});
    radio.ouvrir();

    QElapsedTimer chrono;
    chrono.start();
    // Timed without a target, since it includes reading the cache file; it also prepares the
    // second opening, which is the one judged.
    radio.ouvrirDossier(DossierRadio::divers);
    const double premiere = chrono.nsecsElapsed() / 1e6;
    // Leaves the folder so that the next call shows it afresh.
    radio.revenir();

    chrono.restart();
    radio.ouvrirDossier(DossierRadio::divers);
    // Events queued by the opening are handled inside the measure, so work put off to the event
    // loop counts too.
    QApplication::processEvents();
    const double affichage = chrono.nsecsElapsed() / 1e6;

    // The toggle acts on the chosen station, so a row deep in the list is selected first, with the
    // clock restarted afterwards to leave the selection out.
    radio.table()->selectionnerLigne(30000);
    chrono.restart();
    radio.basculerFavoriChoisi();
    QApplication::processEvents();
    const double favori = chrono.nsecsElapsed() / 1e6;

    std::printf("first opening of Divers (cache file read)          %8.1f ms\n", premiere);
    std::printf("showing Divers, 58,000 rows                         %8.1f ms  (target 150 ms) %s\n", affichage,
                affichage <= 150 ? "ok" : "SLOW");
    std::printf("Ctrl-B in Divers, rows rebuilt                      %8.1f ms  (target 150 ms) %s\n", favori,
                favori <= 150 ? "ok" : "SLOW");
    // The toggle moves the favourites by one, so the count should differ from 50.
    std::printf("  %lld rows, %lld favourites after Ctrl-B (50 before)\n", qlonglong(radio.table()->nombreLignes()),
                qlonglong(FavorisRadio::liste().size()));
    objectif(affichage <= 150, "showing Divers within 150 ms");
    objectif(favori <= 150, "Ctrl-B in Divers within 150 ms");
    return issueBench();
}

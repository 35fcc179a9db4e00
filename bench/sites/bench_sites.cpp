// Speed of the site browser's filter (10 000 sites, one filter per typed character) and of a
// bookmark import from a 50 000-entry Chromium file. Prints its figures; targets: under 5 ms per
// character, under 300 ms per import.
#include "MesuresBench.h"
#include "platform/Dialogues.h"
#include "settings/FiltreSites.h"
#include "settings/ImportSignets.h"
#include "settings/LecteurSignets.h"
#include "settings/Reglages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {
// Both words of a generated site are picked with a hard-coded modulus of 16, so adding or removing
// a word here means changing both index expressions in sitesGeneres. The texts are UTF-8 bytes,
// hence the fromUtf8 calls there.
const char* const kMots[] = {"Radio",  "Météo",        "École",  "Journal", "Banque", "Télévision", "Musée", "Théâtre",
                             "Cinéma", "Bibliothèque", "Marché", "Santé",   "Impôts", "Énergie",    "Forêt", "Océan"};

// The first word changes at each site and the second every sixteen sites, so the 256 pairs repeat
// after site 255. The number i at the end of the name and of the address keeps every site distinct
// all the same.
QList<Site> sitesGeneres(int nombre) {
    QList<Site> sites;
    sites.reserve(nombre);
    for (int i = 0; i < nombre; ++i) {
        const QString mot = QString::fromUtf8(kMots[i % 16]);
        const QString autre = QString::fromUtf8(kMots[(i / 16) % 16]);
        // The two words go in through one arg call, which fills %1 and %2 in a single pass, then
        // the number takes %3. Site 18 picks words 2 and 1, which gives "École Météo numéro 18".
        sites.append(Site{QStringLiteral("%1 %2 numéro %3").arg(mot, autre).arg(i),
                          QStringLiteral("https://www.%1-%2.fr/page/%3").arg(mot.toLower(), autre.toLower()).arg(i)});
    }
    return sites;
}

QByteArray favorisChromium(int nombre) {
    // Folders of 50 bookmarks, nested three deep, as a large real file is.
    QJsonArray barre;
    // One pass makes one folder, so 50 000 bookmarks give 1 000 folders. The std::min in the inner
    // loop shortens the last one: 120 bookmarks would give folders of 50, 50 and 20.
    for (int debut = 0; debut < nombre; debut += 50) {
        QJsonArray enfants;
        // The number goes into the host and the query of each address, so no two bookmarks share
        // one. The import keeps only new addresses, and the final count of 50 000 relies on this.
        for (int i = debut; i < std::min(nombre, debut + 50); ++i)
            enfants.append(QJsonObject{{"name", QStringLiteral("Favori %1").arg(i)},
                                       {"type", "url"},
                                       {"url", QStringLiteral("https://site%1.exemple.fr/chemin?q=%1").arg(i)}});
        QJsonObject dossier{{"name", "Dossier"}, {"type", "folder"}, {"children", enfants}};
        barre.append(QJsonObject{{"name", "Parent"}, {"type", "folder"}, {"children", QJsonArray{dossier}}});
    }
    const QJsonObject racine{
        {"version", 1},
        {"roots",
         QJsonObject{{"bookmark_bar", QJsonObject{{"children", barre}, {"name", "Barre"}, {"type", "folder"}}}}}};
    return QJsonDocument(racine).toJson(QJsonDocument::Compact);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;

    // The filter, as the user types "théâtre numéro 12" character by character.
    const QList<Site> sites = sitesGeneres(10000);
    FiltreSites filtre;
    // This untimed call pays for the preparation of the list; without it the first typed character
    // would carry that cost and distort both the average and the worst time.
    filtre.filtrer(sites, QStringLiteral("x")); // the folded texts are made once per list
    const QString tape = QStringLiteral("théâtre numéro 12");
    double total = 0, pire = 0;
    int lignes = 0;
    // Each pass filters with a longer prefix: "t", "th", "thé", up to the whole text. The last
    // pass therefore leaves in lignes the row count for the full text, which is the one printed.
    for (int n = 1; n <= tape.size(); ++n) {
        QElapsedTimer chrono;
        chrono.start();
        lignes = int(filtre.filtrer(sites, tape.left(n)).size());
        const double ms = double(chrono.nsecsElapsed()) / 1e6;
        total += ms;
        pire = std::max(pire, ms);
    }
    QElapsedTimer premier;
    premier.start();
    // A filter that has seen no list yet, so this figure includes the preparation kept out of the
    // loop above. It is printed but not held to a target.
    FiltreSites neuf;
    neuf.filtrer(sites, QStringLiteral("t"));
    const double premierMs = double(premier.nsecsElapsed()) / 1e6;
    std::printf("filtre 10000 sites : %.3f ms par caractère en moyenne, %.3f ms au pire (%d lignes à la fin); "
                "premier filtre d'une liste neuve %.3f ms\n",
                total / tape.size(), pire, lignes, premierMs);
    // The average is what counts against the 5 ms; the worst character is only printed.
    objectif(total / tape.size() < 5, "filtre de 10000 sites sous 5 ms par caractère");

    // The import: read, decode, walk, keep the new addresses, save.
    const QString fichier = dossier.path() + QStringLiteral("/Bookmarks");
    {
        // The inner block destroys the QFile, which flushes and closes it before the timed
        // readings open the same path.
        QFile sortie(fichier);
        if (!sortie.open(QIODevice::WriteOnly))
            return 1;
        sortie.write(favorisChromium(50000));
    }
    QList<double> lectures, imports;
    const int tours = 5;
    for (int tour = 0; tour < tours; ++tour) {
        QElapsedTimer chrono;
        chrono.start();
        QFile entree(fichier);
        if (!entree.open(QIODevice::ReadOnly))
            return 1;
        const auto lus = LecteurSignets::lireChromium(entree.readAll());
        lectures.append(double(chrono.nsecsElapsed()) / 1e6);
        // A failed or partial decoding ends the run with an error, so it can't pass for a fast
        // reading.
        if (!lus || lus->size() != 50000)
            return 1;

        Reglages::Emplacements emplacements;
        // Each round gets its own settings folder, reglages0 to reglages4. With a shared one, a
        // later round could find the addresses already saved by an earlier one and have nothing
        // new to keep.
        emplacements.dossier = dossier.path() + QStringLiteral("/reglages%1").arg(tour);
        Reglages reglages(emplacements);
        reglages.config.sans_mot_de_passe = true;
        ContexteSites contexte{reglages, nullptr, {}, [](const QString&) {}, {}};
        // Restarted here so that the separate reading above and the setting up of Reglages stay
        // out of the import time. The import is given the path, not the decoded list, and so does
        // its own reading.
        chrono.restart();
        ImportSignets::importerSource(
            contexte, {QStringLiteral("Bench"), fichier, ImportSignets::SourceSignets::Genre::Chromium});
        imports.append(double(chrono.nsecsElapsed()) / 1e6);
        if (reglages.config.sites.size() != 50000)
            return 1;
    }
    std::printf("import de 50000 favoris Chromium : lecture %.1f ms, import complet avec sauvegarde %.1f ms "
                "(médiane de %d ; objectif : moins de 300 ms)\n",
                mediane(lectures), mediane(imports), tours);
    objectif(mediane(imports) < 300, "import de 50000 favoris avec sauvegarde sous 300 ms");
    return issueBench();
}

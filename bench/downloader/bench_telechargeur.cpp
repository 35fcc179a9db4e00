// Speed of the downloader's reading: 200 000 progress lines arriving in 4 KiB reads, cut into
// lines and parsed (target: under 200 ms, at most 3 announcements); and reloading a folder of
// 5 000 files, 4 000 of them media, into the list's rows (target: under 100 ms).

#include "MesuresBench.h"
#include "app/Langue.h"
#include "downloader/FichiersVideos.h"
#include "downloader/SortieYtDlp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Both inputs are built before the clock starts, so the two figures leave out the cost of making
// the output text and the files.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);

    // Percentages climb from 0.0 to 100.0 with about 200 consecutive lines sharing each tenth, for
    // example i = 5000 gives "CRVPROGRES 2.5%".
    QByteArray sortie;
    for (int i = 0; i < 200'000; ++i)
        sortie += "CRVPROGRES " + QByteArray::number(double(i) / 2000.0, 'f', 1) + "%\n";
    QElapsedTimer minuteur;
    minuteur.start();
    DecoupeurLignes decoupeur;
    EtatSortie etat;
    int annonces = 0;
    // One cutter and one state serve all the blocks, because a read can stop inside a line. From
    // 10.0% a line is 17 bytes, which does not divide 4096, so its two halves arrive in separate
    // calls.
    for (qsizetype debut = 0; debut < sortie.size(); debut += 4096)
        for (const QString& ligne : decoupeur.ajouter(sortie.mid(debut, 4096)))
            if (analyserLigneSortie(etat, ligne).annonce)
                ++annonces;
    const double msSortie = double(minuteur.nsecsElapsed()) / 1e6;
    std::printf("200000 progress lines in 4 KiB reads: %.1f ms, %d announcements (target < 200 ms, <= 3)\n", msSortie,
                annonces);

    QTemporaryDir dossier;
    for (int i = 0; i < 5'000; ++i) {
        // Multiples of 5 become .txt and the rest .mp4, which gives 1,000 files to leave out and
        // 4,000 to list.
        QFile fichier(dossier.filePath(QStringLiteral("Vidéo numéro %1.%2").arg(i).arg(i % 5 == 0 ? "txt" : "mp4")));
        fichier.open(QIODevice::WriteOnly);
        fichier.write("x");
    }
    minuteur.restart();
    const QList<FichierVideo> fichiers = listerFichiersVideos(dossier.path());
    QStringList lignes;
    // Fetched once before the loop, so that 4,000 labels do not each pay for it.
    const QLocale locale = localeCourante();
    for (const FichierVideo& fichier : fichiers)
        lignes << libelleFichier(fichier, locale);
    const double msListe = double(minuteur.nsecsElapsed()) / 1e6;
    std::printf("listing 5000 files (%lld media rows): %.1f ms (target < 100 ms)\n", qlonglong(lignes.size()), msListe);
    objectif(msSortie < 200, "200000 progress lines under 200 ms");
    objectif(annonces <= 3, "at most 3 announcements");
    objectif(msListe < 100, "listing 5000 files under 100 ms");
    return issueBench();
}

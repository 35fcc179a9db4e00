// Listing a folder of 10 000 documents takes under 250 ms; showing a 2 MB text under 300 ms.
#include "MesuresBench.h"
#include "documents/ListeDocuments.h"
#include "documents/ui/LecteurDocuments.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Fills a temporary folder with 10 000 empty files and 50 subfolders, then times a bare read of it
// with lireDossier and the reader's own listing of the same folder. A long text is built outside
// the timing and shown in the same reader. Only the listing and the text display are held to
// limits; the bare read is printed for comparison.
int main(int argc, char** argv) {
    QTemporaryDir maison;
    // Set before QApplication and the reader exist, so that settings looked up through these
    // variables fall in the temporary folder.
    qputenv("HOME", QFile::encodeName(maison.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(maison.filePath(".config")));
    QApplication application(argc, argv);
    QTemporaryDir dossier;
    const QStringList extensions{"txt", "pdf", "docx", "png", "html", "odt", "zip", "rtf"};
    for (int i = 0; i < 10000; ++i) {
        // Extensions rotate by i modulo 8: document 9 gets index 1, pdf, and each kind has 1250
        // files.
        QFile fichier(dossier.filePath(QStringLiteral("document %1.%2").arg(i).arg(extensions[i % extensions.size()])));
        fichier.open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < 50; ++i)
        QDir(dossier.path()).mkdir(QStringLiteral("Dossier %1").arg(i));

    LecteurDocuments lecteur;
    QElapsedTimer chrono;
    chrono.start();
    const auto lus = lireDossier(dossier.path());
    std::printf("reading the folder alone: %lld ms, %lld entries\n", chrono.elapsed(), qlonglong(lus->size()));
    chrono.restart();
    lecteur.listerDossier(dossier.path(), QStringLiteral("Bench"), QString());
    const double liste = chrono.elapsed();

    QString texte;
    while (texte.size() < 2 * 1000 * 1000)
        texte += QStringLiteral("Le comité se réunira jeudi prochain à la mairie pour examiner les demandes.\n");
    chrono.restart();
    lecteur.montrerTexte(texte, QStringLiteral("Long"), QString(), QString());
    const double montrer = chrono.elapsed();

    const bool ok = liste < 250 && montrer < 300;
    std::printf("listing of 10 050 entries: %.0f ms (limit 250); 2 MB text shown: %.0f ms (limit 300): %s\n", liste,
                montrer, ok ? "ok" : "TOO SLOW");
    objectif(liste < 250, "listing of 10 050 entries under 250 ms");
    objectif(montrer < 300, "2 MB text shown under 300 ms");
    return issueBench();
}

// A 300-page text PDF (about 2 500 characters a page) is read in under 3 s without drawing any
// page, its peak memory under 300 MB. The PDF is written by a child run of this program, so that
// writing it does not count in the reader's peak.
#include "MesuresBench.h"
#include "PagesBench.h"
#include "documents/ReconnaissanceTexte.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--ecrire") {
        QPdfWriter ecrivain(QString::fromLocal8Bit(argv[2]));
        ecrivain.setPageSize(QPageSize(QPageSize::A4));
        ecrivain.setResolution(72);
        QPainter peintre(&ecrivain);
        for (int i = 0; i < 300; ++i) {
            if (i > 0)
                ecrivain.newPage();
            dessinerPage(peintre, lignesFrancaises(i, 36), 72);
        }
        return 0;
    }
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("long.pdf"));
    QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--ecrire"), pdf});

    std::atomic<int> rendues{0};
    QElapsedTimer chrono;
    chrono.start();
    const ReconnaissanceTexte::ResultatPdf resultat = ReconnaissanceTexte::lirePDF(
        pdf, std::nullopt, [](int, int) {}, {QStringLiteral("Page %@\n\n"), QStringLiteral("Page sans texte.")},
        ReconnaissanceTexte::ouvrirPdfPoppler,
        [&](const QImage&, double) {
            ++rendues;
            return QString();
        });
    const double secondes = chrono.elapsed() / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double megaOctets = usage.ru_maxrss / 1024.0;
    const bool ok = secondes < 3 && megaOctets < 300 && rendues == 0 && resultat.pages == 300;
    std::printf("300-page text PDF: %.2f s, %d pages, %lld characters, %d recognised, peak %.0f MB: %s\n", secondes,
                resultat.pages, qlonglong(resultat.texte.value_or(QString()).size()), rendues.load(), megaOctets,
                ok ? "ok" : "FAILED");
    objectif(secondes < 3, "300-page text PDF read under 3 s");
    objectif(megaOctets < 300, "peak memory under 300 MB");
    objectif(rendues == 0 && resultat.pages == 300, "300 pages read, none recognised");
    return issueBench();
}

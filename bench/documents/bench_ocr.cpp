// Four A4 pages at 300 dpi recognised in parallel on the reader's pool, against the tesseract
// command once per page with one OpenMP thread: the pool must not be slower than the single
// pages shared out on four cores (wall time at most 1.1 × the sum of single times ÷ 4).
#include "MesuresBench.h"
#include "PagesBench.h"
#include "documents/ReconnaissanceTexte.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>

// Draws four pages, each saved as a PNG for the tesseract command and kept in memory for the pool.
// The command reads them one after another and its times are summed; the pool is then given all
// four together and its wall time is held against a share of that sum. Without the command there
// is no reference, so the run stops with status 1.
int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QTemporaryDir dossier;
    QList<QImage> pages;
    for (int i = 0; i < 4; ++i) {
        QImage page(2480, 3508, QImage::Format_Grayscale8);
        page.fill(Qt::white);
        QPainter peintre(&page);
        dessinerPage(peintre, lignesFrancaises(i), 300);
        peintre.end();
        page.save(dossier.filePath(QStringLiteral("page%1.png").arg(i)));
        pages.append(page);
    }

    double sommeSeules = 0;
    const QString tesseract = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (tesseract.isEmpty()) {
        std::printf("tesseract command missing (package tesseract-ocr)\n");
        return 1;
    }
    for (int i = 0; i < 4; ++i) {
        QProcess processus;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        // Without this a page could spread over several cores, and the sum would no longer stand
        // for single-core work.
        environnement.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        processus.setProcessEnvironment(environnement);
        QElapsedTimer chrono;
        chrono.start();
        // The time includes starting the process and decoding the PNG, which the pool tasks are
        // spared: they get the image itself.
        processus.start(tesseract, {dossier.filePath(QStringLiteral("page%1.png").arg(i)), QStringLiteral("-"),
                                    QStringLiteral("-l"), QStringLiteral("fra+eng")});
        processus.waitForFinished(120000);
        const double secondes = chrono.elapsed() / 1000.0;
        sommeSeules += secondes;
        std::printf("single page %d (tesseract command): %.2f s\n", i + 1, secondes);
    }

    // Starts at zero and gains one per finished page, so acquire(4) returns only when all four are
    // done; until then the tasks use these locals by reference.
    QSemaphore fini;
    QAtomicInt caracteres;
    QElapsedTimer chrono;
    chrono.start();
    for (const QImage& page : pages)
        ReconnaissanceTexte::lancerSurPool([&, page] {
            caracteres.fetchAndAddRelaxed(int(ReconnaissanceTexte::reconnaitreTexte(page, 300).size()));
            fini.release();
        });
    fini.acquire(4);
    const double parallele = chrono.elapsed() / 1000.0;
    // With single times adding up to 8 s, the limit is 1.1 × 8 / 4 = 2.2 s.
    const double limite = 1.1 * sommeSeules / 4;
    std::printf("four pages on the pool (%d threads): %.2f s, %d characters; limit %.2f s: %s\n",
                ReconnaissanceTexte::poolReconnaissance().maxThreadCount(), parallele, caracteres.loadRelaxed(), limite,
                parallele <= limite ? "ok" : "TOO SLOW");
    objectif(parallele <= limite, "four pages on the pool within 1.1 times a quarter of the single pages");
    return issueBench();
}

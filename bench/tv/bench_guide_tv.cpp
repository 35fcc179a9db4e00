// Reads a full French listing (400 channels, 116 000 programmes, about 83 MB) for an operator,
// the TNT file (about 5 MB), and unpacks the full archive; prints median times and the peak
// memory of a child process that only reads. Targets: 1.5 s and 400 MB, 150 ms, 0.5 s. Then a
// listing twelve times the full one (977 MB): its reading must stay under 400 MB as well (it is
// refused as too large). Exits non-zero when a memory figure misses its target.
#include "MesuresBench.h"
#include "support/GenerateurXMLTV.h"
#include "support/ServeurHttpTest.h"
#include "tv/Gunzip.h"
#include "tv/LectureGuide.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void ecrire(const QString& chemin, const QByteArray& contenu) {
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(contenu);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--lire")) {
        const GuideTV guide = lireGuide(arguments.at(2), ChoixTV::fournisseur(OperateurTV::free), {});
        std::printf("%lld %lld\n", qint64(guide.chaines.size()), pointeMemoireKo());
        return 0;
    }

    QTemporaryDir dossier;
    GenerateurXMLTV complet;
    complet.nombreChaines = 400;
    complet.emissionsParChaine = 290;
    const QByteArray xml = complet.generer();
    const QString chemin = dossier.filePath(QStringLiteral("programme.xml"));
    ecrire(chemin, xml);
    GenerateurXMLTV tnt;
    tnt.nombreChaines = 25;
    tnt.emissionsParChaine = 250;
    const QByteArray xmlTNT = tnt.generer();
    const QString cheminTNT = dossier.filePath(QStringLiteral("tnt.xml"));
    ecrire(cheminTNT, xmlTNT);
    const QString archive = dossier.filePath(QStringLiteral("programme.xml.gz"));
    ecrire(archive, compresserGzip(xml));
    std::printf("full listing: %.1f MB, %d programmes; TNT file: %.1f MB\n", xml.size() / 1e6,
                complet.nombreChaines * complet.emissionsParChaine, xmlTNT.size() / 1e6);

    qsizetype chaines = 0;
    const double operateur =
        medianeMs(3, [&] { chaines = lireGuide(chemin, ChoixTV::fournisseur(OperateurTV::free), {}).chaines.size(); });
    std::printf("lireGuide, operator, full listing: %.0f ms (%lld channels; target 1500 ms)\n", operateur,
                qint64(chaines));
    objectif(operateur <= 1500, "full operator listing read within 1500 ms");
    const double tntMs = medianeMs(5, [&] { lireGuide(cheminTNT, ChoixTV::tnt(), {}); });
    std::printf("lireGuide, TNT file: %.1f ms (target 150 ms)\n", tntMs);
    objectif(tntMs <= 150, "TNT file read within 150 ms");
    const double gunzip =
        medianeMs(3, [&] { Gunzip::decompresserFichier(archive, dossier.filePath(QStringLiteral("sortie.xml"))); });
    std::printf("unpacking the full archive: %.0f ms (target 500 ms)\n", gunzip);
    objectif(gunzip <= 500, "full archive unpacked within 500 ms");

    // Peak memory (MB) and channels of a reading in a child process.
    const auto lireAPart = [&](const QString& fichier) {
        QProcess enfant;
        enfant.start(application.applicationFilePath(), {QStringLiteral("--lire"), fichier});
        enfant.waitForFinished(-1);
        const QList<QByteArray> sortie = enfant.readAllStandardOutput().trimmed().split(' ');
        return std::pair(sortie.value(1).toLongLong() / 1024.0, sortie.value(0).toLongLong());
    };
    const auto [pointe, _] = lireAPart(chemin);
    std::printf("peak memory of a reading (VmHWM): %.0f MB (target 400 MB)\n", pointe);
    objectif(pointe > 0 && pointe <= 400, "peak memory of a reading within 400 MB");

    // Twelve times the full listing, written in pieces.
    GenerateurXMLTV enorme = complet;
    enorme.emissionsParChaine = 3400;
    const QString cheminEnorme = dossier.filePath(QStringLiteral("enorme.xml"));
    {
        QFile f(cheminEnorme);
        f.open(QIODevice::WriteOnly);
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + enorme.canaux());
        for (int c = 0; c < enorme.nombreChaines; ++c) {
            QByteArray morceau;
            for (int e = 0; e < enorme.emissionsParChaine; ++e)
                morceau += enorme.emission(c, e);
            f.write(morceau);
        }
        f.write("</tv>\n");
    }
    QElapsedTimer chrono;
    chrono.start();
    const auto [pointeEnorme, chainesEnorme] = lireAPart(cheminEnorme);
    std::printf("listing of %.0f MB: peak memory %.0f MB in %.1f s, %lld channels (target 400 MB)\n",
                QFileInfo(cheminEnorme).size() / 1e6, pointeEnorme, chrono.elapsed() / 1000.0, chainesEnorme);
    objectif(pointeEnorme > 0 && pointeEnorme <= 400, "a listing twelve times the full one read within 400 MB");
    return issueBench();
}

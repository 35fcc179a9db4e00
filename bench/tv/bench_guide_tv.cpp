// Reads a full French listing (400 channels, 116 000 programmes, about 72 MB) for an operator,
// the TNT file (about 5 MB), and unpacks the full archive; prints median times and the peak
// memory of a child process that only reads. Targets: 1.5 s and 400 MB, 150 ms, 0.5 s.
#include "MesuresBench.h"
#include "support/GenerateurXMLTV.h"
#include "support/ServeurHttpTest.h"
#include "tv/Gunzip.h"
#include "tv/LectureGuide.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

    QProcess enfant;
    enfant.start(application.applicationFilePath(), {QStringLiteral("--lire"), chemin});
    enfant.waitForFinished(-1);
    const QList<QByteArray> sortie = enfant.readAllStandardOutput().trimmed().split(' ');
    const double pointeMo = sortie.value(1).toLongLong() / 1024.0;
    std::printf("peak memory of a reading (VmHWM): %.0f MB (target 400 MB)\n", pointeMo);
    objectif(pointeMo > 0 && pointeMo <= 400, "peak memory of a reading within 400 MB");
    return issueBench();
}

// Each download against a server that pours an endless body as fast as loopback goes: the TV
// listings (200 MB cap, to disk), the radio directory (64 MiB, in memory), a podcast feed (50 MB,
// in memory) and the video tools (1 GiB, to disk). Each runs in a child process that prints how
// much its peak memory rose; the target is the part of the cap kept in memory plus 32 MB (a
// block, the connection's buffers, the allocator). Exits non-zero on a miss.
#include "MesuresBench.h"
#include "downloader/InstallationOutils.h"
#include "radio/AnnuaireRadio.h"
#include "support/ServeurFlotTest.h"
#include "support/ServeurHttpTest.h"
#include "tv/ArchiveTV.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

namespace {
constexpr qint64 kMo = 1'000'000;

template <typename Fini> void attendre(Fini&& fini) {
    while (!fini())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Runs one download; prints "<peak rise in KiB> <seconds> <how it ended>".
int mesurer(const QString& cas) {
    const qint64 avant = memoireResidenteKo();
    QElapsedTimer chrono;
    chrono.start();
    QString fin;
    if (cas == QLatin1String("tv")) {
        ServeurFlotTest flot(ServeurFlotTest::Flot{});
        const QString base = flot.adresse(QString()).toString();
        ArchiveTV archive({base, base, {}});
        bool fini = false;
        archive.telechargerProgramme(
            archive.source().adresseProgramme(ChoixTV::tnt()), ChoixTV::tnt(), [](int, bool, qint64) {},
            [&](const std::optional<QString>&, const ErreurVideo& erreur) {
                fin = erreur.description();
                fini = true;
            });
        attendre([&] { return fini; });
    } else if (cas == QLatin1String("radio") || cas == QLatin1String("podcasts")) {
        ServeurFlotTest flot(ServeurFlotTest::Flot{});
        const qint64 cap = cas == QLatin1String("radio") ? AnnuaireRadio::kTailleMaxParDefaut : 50 * kMo;
        auto futur =
            QtConcurrent::run([&] { return AnnuaireRadio::requeteSynchrone(flot.adresse(), 25, cap).has_value(); });
        attendre([&] { return futur.isFinished(); });
        fin = futur.result() ? QStringLiteral("accepted") : QStringLiteral("refused");
    } else if (cas == QLatin1String("outils")) {
        ServeurFlotTest::Flot sansFin;
        sansFin.plafond = qint64(1200) << 20;
        ServeurFlotTest flot(sansFin);
        ServeurHttpTest sommes;
        sommes.repondre(QStringLiteral("/SHA2-256SUMS"), {200, {}, QByteArray(64, 'a') + "  flot\n"});
        InstallationOutils installation(AdressesOutils{});
        QDir().mkpath(installation.dossier);
        bool fini = false;
        installation.telechargerOutil(flot.adresse(), sommes.adresse(QStringLiteral("/SHA2-256SUMS")),
                                      installation.dossier + QStringLiteral("/flot"), QStringLiteral("flot"), false,
                                      [&](std::optional<QString> erreur) {
                                          fin = erreur.value_or(QStringLiteral("accepted"));
                                          fini = true;
                                      });
        attendre([&] { return fini; });
    }
    std::printf("%lld %.1f %s\n", pointeMemoireKo() - avant, chrono.elapsed() / 1000.0, qPrintable(fin));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--cas"))
        return mesurer(arguments.at(2));

    QTemporaryDir maison;
    struct Cas {
        const char* nom;
        const char* libelle;
        qint64 enMemoireMo; // the part of the cap a download may keep in memory
    };
    const Cas tous[] = {{"tv", "TV listings, 200 MB cap, to disk", 0},
                        {"radio", "radio directory, 64 MiB cap, in memory", 67},
                        {"podcasts", "podcast feed, 50 MB cap, in memory", 50},
                        {"outils", "video tools, 1 GiB cap, to disk", 0}};
    int rate = 0;
    for (const Cas& cas : tous) {
        QProcess enfant;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString dossier = maison.filePath(QString::fromLatin1(variable));
            QDir().mkpath(dossier);
            environnement.insert(QString::fromLatin1(variable), dossier);
        }
        enfant.setProcessEnvironment(environnement);
        enfant.start(application.applicationFilePath(), {QStringLiteral("--cas"), QString::fromLatin1(cas.nom)});
        enfant.waitForFinished(-1);
        const QList<QByteArray> sortie = enfant.readAllStandardOutput().trimmed().split(' ');
        const double hausseMo = sortie.value(0).toLongLong() * 1024.0 / kMo;
        const double cible = double(cas.enMemoireMo + 32);
        const bool bon = enfant.exitCode() == 0 && !sortie.value(0).isEmpty() && hausseMo <= cible;
        std::printf("%s: peak memory rose by %.0f MB in %s s, ended \"%s\" (target %.0f MB)%s\n", cas.libelle, hausseMo,
                    sortie.value(1).constData(), sortie.mid(2).join(' ').constData(), cible, bon ? "" : " MISSED");
        rate += !bon;
    }
    return rate ? 1 : 0;
}

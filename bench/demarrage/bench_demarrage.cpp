// Start-up time and peak memory of corvelune against a bare Qt Widgets program, measured from
// process start to the home list shown and announced. Each program runs several times, in
// turn, in its own fresh home folder (language already chosen, start-up password question
// answered, start-up screen skipped); the medians and their ratios are printed.
//
//     bench_demarrage [runs] [corvelune] [bare-program]
#include "MesuresBench.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Time and peak memory, each against the bare list program.
constexpr double kRapportMaximum = 1.5;

struct Mesure {
    double millisecondes = 0;
    qint64 pointeKo = 0;
    bool reussie = false;
};

Mesure mesurer(const QString& programme) {
    Mesure mesure;
    QTemporaryDir dossier;
    const QString racine = dossier.path();
    for (const char* sous : {"home", "config/corvelune", "data", "cache", "run"})
        QDir().mkpath(racine + QLatin1Char('/') + QLatin1String(sous));
    QFile::setPermissions(racine + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile reglages(racine + QStringLiteral("/config/corvelune/corvelune.conf"));
    if (!reglages.open(QIODevice::WriteOnly))
        return mesure;
    reglages.write("[General]\ncorvelune.langue=fr\n");
    reglages.close();
    // A settings file whose start-up password question is answered ("no password"): what is
    // announced first is the home list, not the first launch's question.
    const QString dossierProgramme = racine + QStringLiteral("/data/corvelune");
    QDir().mkpath(dossierProgramme);
    QFile::setPermissions(dossierProgramme, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile configuration(dossierProgramme + QStringLiteral("/configuration.json"));
    if (!configuration.open(QIODevice::WriteOnly))
        return mesure;
    configuration.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    configuration.write(
        R"({"contacts": [], "require_password_on_startup": false, "sans_mot_de_passe": true, "sites": []})"
        "\n");
    configuration.close();
    const QString annonces = racine + QStringLiteral("/annonces.txt");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), racine + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), racine + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), racine + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), racine + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), racine + QStringLiteral("/run"));
    env.insert(QStringLiteral("CORVELUNE_ANNONCES"), annonces);
    env.insert(QStringLiteral("CORVELUNE_SANS_ECRAN_DEMARRAGE"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess processus;
    processus.setProcessEnvironment(env);
    processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processus.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer chrono;
    chrono.start();
    processus.start(programme, {});
    if (!processus.waitForStarted(5000))
        return mesure;
    // The first announcement line is the moment the list is shown and spoken.
    while (chrono.elapsed() < 20000 && processus.state() == QProcess::Running) {
        QFile fichier(annonces);
        if (fichier.open(QIODevice::ReadOnly) && fichier.readAll().contains('\n')) {
            mesure.millisecondes = double(chrono.nsecsElapsed()) / 1e6;
            mesure.pointeKo = pointeMemoireKo(processus.processId());
            mesure.reussie = true;
            break;
        }
        QThread::usleep(200);
    }
    processus.kill();
    processus.waitForFinished(5000);
    return mesure;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int tours = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 9;
    const QString corvelune = args.size() > 2 ? args.at(2) : QStringLiteral(CORVELUNE_PROGRAMME);
    const QString nu = args.size() > 3 ? args.at(3) : QStringLiteral(CORVELUNE_LISTE_NUE);

    std::vector<double> tempsCorvelune, tempsNu;
    std::vector<qint64> pointeCorvelune, pointeNu;
    // One run of each before measuring, so both start with warm file caches.
    mesurer(nu);
    mesurer(corvelune);
    for (int tour = 0; tour < tours; ++tour) {
        for (const bool estCorvelune : {false, true}) {
            const Mesure m = mesurer(estCorvelune ? corvelune : nu);
            if (!m.reussie) {
                std::fprintf(stderr, "échec : %s n'a pas montré sa liste\n", qPrintable(estCorvelune ? corvelune : nu));
                return 1;
            }
            (estCorvelune ? tempsCorvelune : tempsNu).push_back(m.millisecondes);
            (estCorvelune ? pointeCorvelune : pointeNu).push_back(m.pointeKo);
        }
    }
    const double tC = mediane(tempsCorvelune), tN = mediane(tempsNu);
    const qint64 mC = mediane(pointeCorvelune), mN = mediane(pointeNu);
    std::printf("Démarrage jusqu'à la liste montrée et annoncée (%d tours, médianes)\n", tours);
    std::printf("  corvelune      : %8.1f ms   mémoire de pointe %7lld Ko\n", tC, static_cast<long long>(mC));
    std::printf("  liste Qt nue   : %8.1f ms   mémoire de pointe %7lld Ko\n", tN, static_cast<long long>(mN));
    const double rapportTemps = tN > 0 ? tC / tN : 0.0;
    const double rapportMemoire = mN > 0 ? double(mC) / double(mN) : 0.0;
    std::printf("  rapport        : %8.2f ×    mémoire %5.2f ×   (objectif : au plus %.1f × chacun)\n", rapportTemps,
                rapportMemoire, kRapportMaximum);
    objectif(rapportTemps <= kRapportMaximum, "temps de démarrage au plus 1,5 × la liste nue");
    objectif(rapportMemoire <= kRapportMaximum, "mémoire de pointe au plus 1,5 × la liste nue");
    return issueBench();
}

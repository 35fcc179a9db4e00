// Quitting ends the process within a second whatever transfer is running: a podcast feed or the
// radio's station list arriving one byte at a time, the tools' install from a server that drips,
// or a blocking download on a thread of its own, which must not outlive the application object. The program runs as a
// child process (this same test program, started with
// "--enfant"): the assembled application, its transfers started against the test's server, then
// its own quit path, asked for as Ctrl+Q asks for it.
#include "Assemblage.h"
#include "app/ui/Application.h"
#include "downloader/InstallationOutils.h"
#include "platform/RequeteReseau.h"
#include "podcasts/FluxPodcasts.h"
#include "radio/AnnuaireRadio.h"
#include "support/EnvironnementTest.h"
#include "support/ServeurHttpTest.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QThreadPool>

#include <cstring>
#include <thread>

#include <unistd.h>

namespace {

// The child: what the program holds once the user has started the transfer, then the quit path
// on the first line read from its input.
int enfant(int argc, char** argv) {
    // Joined once the application object is gone, as the process ends.
    struct Rejoint {
        std::thread fil;
        ~Rejoint() {
            if (fil.joinable())
                fil.join();
        }
    } attente;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString cas = QString::fromUtf8(argv[2]);
    const QUrl adresse(QString::fromUtf8(argv[3]));
    Assemblage assemblage;
    Application& app = assemblage.application();
    std::unique_ptr<InstallationOutils> outils;
    if (cas == QLatin1String("radio")) {
        AnnuaireRadio annuaire;
        annuaire.schema = QStringLiteral("http");
        annuaire.hoteTousServeurs =
            annuaire.serveursFixes.emplaceBack(adresse.host() + QLatin1Char(':') + QString::number(adresse.port()));
        AnnuaireRadio::poolRequetes().start([annuaire] { annuaire.telechargerListe(DossierRadio::france); });
    } else if (cas == QLatin1String("flux")) {
        const PodcastTrouve podcast{QStringLiteral("Lent"), QString(), adresse.toString()};
        AnnuaireRadio::poolRequetes().start([podcast] { FluxPodcasts::chargerEpisodes(podcast); });
    } else if (cas == QLatin1String("fil")) {
        attente.fil = std::thread([adresse] {
            QByteArray corps;
            RequeteReseau::telechargerSynchrone(RequeteReseau::preparer(adresse, 60'000), {.tailleMax = 1 << 20},
                                                corps);
        });
    } else {
        AdressesOutils adresses;
        adresses.sommesYtdlp = adresse.resolved(QUrl(QStringLiteral("/SHA2-256SUMS")));
        adresses.ytdlp = adresse;
        outils = std::make_unique<InstallationOutils>(adresses);
        outils->dossier = QString::fromUtf8(argv[4]);
        outils->installerOutils(true, [](std::optional<QString>) {});
    }
    QSocketNotifier entree(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entree, &QSocketNotifier::activated, &app, [&app] { app.quitter(); });
    const int code = application.exec();
    outils.reset();
    return code;
}

} // namespace

class TestArretTransferts : public QObject {
    Q_OBJECT

private slots:
    void quitterPendantUnTransfertLent_data() {
        QTest::addColumn<QString>("cas");
        QTest::addColumn<QString>("chemin");
        QTest::newRow("flux de podcast") << "flux"
                                         << "/flux.xml";
        QTest::newRow("liste des radios") << "radio"
                                          << "/json/stations/search";
        QTest::newRow("outils du téléchargeur") << "outils"
                                                << "/yt-dlp_linux";
        QTest::newRow("attente sur un fil à part") << "fil"
                                                   << "/lent";
    }
    void quitterPendantUnTransfertLent() {
        QFETCH(QString, cas);
        QFETCH(QString, chemin);
        ServeurHttpTest serveur;
        ServeurHttpTest::Reponse goutte{200, {}, QByteArray(4000, 'x')};
        goutte.goutteAGoutteMs = 1000;
        serveur.repondre(chemin, goutte);
        serveur.repondre(QStringLiteral("/json/servers"), {200, {}, "[]"});
        serveur.repondre(QStringLiteral("/SHA2-256SUMS"), {200, {}, QByteArray(64, 'a') + "  yt-dlp_linux\n"});

        const QString dossierOutils = EnvironnementTest::courant().racine() + QStringLiteral("/outils-") + cas;
        QProcess programme;
        programme.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (cas == QLatin1String("fil")) {
            // Once the application object is gone nothing can free that thread's network objects
            // (no event reaches them any more): only that the process ends is checked there.
            QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
            environnement.insert(QStringLiteral("ASAN_OPTIONS"), environnement.value(QStringLiteral("ASAN_OPTIONS")) +
                                                                     QStringLiteral(":detect_leaks=0"));
            programme.setProcessEnvironment(environnement);
        }
        programme.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--enfant"), cas, serveur.adresse(chemin).toString(), dossierOutils});
        QVERIFY(programme.waitForStarted(10000));
        const auto demande = [&] {
            for (const auto& requete : serveur.requetes())
                if (requete.chemin == chemin)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(demande(), 20000);
        // Well into the transfer: a few bytes have come.
        QTest::qWait(1500);
        QVERIFY(programme.state() == QProcess::Running);
        const auto contenu = [&] {
            return QDir(dossierOutils).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        if (cas == QLatin1String("outils"))
            QCOMPARE(contenu().size(), 1); // the download under way
        QElapsedTimer chrono;
        chrono.start();
        programme.write("q\n");
        QTRY_VERIFY_WITH_TIMEOUT(programme.state() == QProcess::NotRunning, 60000);
        qInfo() << cas << chrono.elapsed() << "ms";
        QVERIFY2(chrono.elapsed() < 1000, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(programme.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programme.exitCode(), 0);
        // The tool's partial download went with the transfer.
        if (cas == QLatin1String("outils"))
            QCOMPARE(contenu(), QStringList());
    }
};

int main(int argc, char** argv) {
    EnvironnementTest environnement;
    if (argc == 5 && std::strcmp(argv[1], "--enfant") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return enfant(argc, argv);
    }
    QCoreApplication application(argc, argv);
    TestArretTransferts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_arretTransferts.moc"

// A speech daemon that hangs (no sound server answers its synthesis module, as on a desktop whose
// PulseAudio or PipeWire has not started) holds nothing of ours: announcements, a key's cancel and
// the voice prompts are answered at once or within their own bounds, the program quits at once
// whatever the daemon does, and the next launch opens. Runs the real daemon in the test's own
// runtime folder and stops what it started.
#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/MoteurVocal.h"
#include "support/DemonParoleReel.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "voice/Voice.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
// Far above the half second a quit takes, far below forever.
constexpr int kFinMaxMs = 10000;

QString annonces() {
    return EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
}

// The program as a user starts it: the daemon is found, or started, in the runtime folder.
QProcessEnvironment environnementProgramme() {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("CORVELUNE_ANNONCES"), annonces());
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environnement.insert(QStringLiteral("CORVELUNE_SANS_ECRAN_DEMARRAGE"), QStringLiteral("1"));
    return environnement;
}

// Launches the program up to its home list; empty when it never got there (what it said, else).
QString lancerJusquAccueil(QProcess& programme) {
    QFile::remove(annonces());
    programme.setProcessEnvironment(environnementProgramme());
    programme.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
    if (!programme.waitForStarted(10000))
        return QStringLiteral("not started");
    if (QTest::qWaitFor([] { return lireFichier(annonces()).contains("Accueil de corvelune."); }, 30000))
        return {};
    return QString::fromUtf8(lireFichier(annonces()));
}

// Ends the program as the session does; how long it took, -1 when it did not end.
qint64 terminer(QProcess& programme) {
    QElapsedTimer chrono;
    chrono.start();
    ::kill(static_cast<pid_t>(programme.processId()), SIGTERM);
    if (!programme.waitForFinished(kFinMaxMs)) {
        programme.kill();
        programme.waitForFinished(5000);
        return -1;
    }
    return chrono.elapsed();
}
} // namespace

class TestDemonParoleBloque : public QObject {
    Q_OBJECT

    QString m_racine;

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
            QSKIP("speech-dispatcher is not installed: no daemon can hang here");
        m_racine = EnvironnementTest::courant().racine();
        // The desktop's defaults, but no sound server: the daemon started from here inherits it.
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("SPEECHD_CMD");
        qputenv("PULSE_SERVER", "unix:" + m_racine.toLocal8Bit() + "/aucun-son");
        qputenv("CORVELUNE_ANNONCES", annonces().toLocal8Bit());
        // Straight to the home list: French, no start-up password.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        ecrireFichier(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/corvelune/configuration.json"),
                      R"({"sans_mot_de_passe": true, "sites": []})");
    }

    void cleanup() {
        Annonceur::installer(nullptr);
        DemonParoleReel::arreter();
    }

    // In the program: the speaker starts the daemon with its first sentence; once the daemon
    // hangs, sentences and a key's cancel return at once, the voice prompts wait within their
    // bounds, and the speaker goes at once.
    void rienNAttendLeDemon() {
        Annonceur::installer(std::make_unique<AnnonceurSpeechDispatcher>());
        Annonceur::courant()->definirLangue(QStringLiteral("fr"));
        Annonceur::annoncer(QStringLiteral("Accueil de corvelune. Navigateur de sites"));
        QVERIFY(QTest::qWaitFor([] { return DemonParoleReel::pid() != 0; }, 20000));
        DemonBloque demon;
        if (!demon.bloquer())
            QSKIP("speech-dispatcher does not hang here without a sound server");

        QElapsedTimer chrono;
        chrono.start();
        for (int i = 0; i < 20; ++i) {
            Annonceur::interrompre();
            Annonceur::annoncer(QStringLiteral("Ligne %1.").arg(i));
        }
        QVERIFY2(chrono.elapsed() < 1000, qPrintable(QString::number(chrono.elapsed())));

        // The microphone test's prompts: the first waits for the voice list and for the daemon to
        // take it no longer than their bounds, the event loop turning; the next one only for its
        // beginning. Asking for the list and stopping wait for nothing.
        Voice& voix = Voice::partage();
        int tours = 0;
        QTimer minuterie;
        connect(&minuterie, &QTimer::timeout, [&tours] { ++tours; });
        minuterie.start(100);
        chrono.restart();
        voix.dire(QStringLiteral("Test du micro. Après le bip, dites : bonjour, ceci est un test."));
        QVERIFY2(chrono.elapsed() < 16000, qPrintable(QString::number(chrono.elapsed())));
        QVERIFY(tours >= chrono.elapsed() / 300);
        chrono.restart();
        voix.dire(QStringLiteral("Le micro fonctionne."));
        QVERIFY2(chrono.elapsed() < 5000, qPrintable(QString::number(chrono.elapsed())));
        chrono.restart();
        QVERIFY(!Synthese::courante().voix());
        voix.arreter();
        QVERIFY2(chrono.elapsed() < 500, qPrintable(QString::number(chrono.elapsed())));
        QCOMPARE(voix.nomVoix(), QStringLiteral("voix par défaut"));

        chrono.restart();
        Annonceur::installer(nullptr);
        QVERIFY2(chrono.elapsed() < 2000, qPrintable(QString::number(chrono.elapsed())));
        // Every sentence was still recorded for the user's scripts.
        QVERIFY(lireFichier(annonces()).endsWith("Ligne 19.\n"));
    }

    // The program as launched: the first launch starts the daemon, which then hangs; a launch on
    // the hung daemon comes to its home list and ends as soon as the session ends it, and the
    // launch after it opens too.
    void quitterSansAttendreLeDemon() {
        QProcess premier;
        QCOMPARE(lancerJusquAccueil(premier), QString());
        QVERIFY(QTest::qWaitFor([] { return DemonParoleReel::pid() != 0; }, 20000));
        DemonBloque demon;
        if (!demon.bloquer())
            QSKIP("speech-dispatcher does not hang here without a sound server");
        QVERIFY(terminer(premier) >= 0);

        for (const char* lancement : {"on the hung daemon", "after it"}) {
            QProcess programme;
            QCOMPARE(lancerJusquAccueil(programme), QString());
            const qint64 duree = terminer(programme);
            QVERIFY2(duree >= 0, lancement);
            QCOMPARE(programme.exitStatus(), QProcess::NormalExit);
            QVERIFY2(programme.exitCode() == 0, programme.readAllStandardError().right(3000).constData());
            qInfo("launch %s: ended %lld ms after SIGTERM", lancement, duree);
        }
    }
};

CORVELUNE_TEST_MAIN(TestDemonParoleBloque)
#include "tst_demonParoleBloque.moc"

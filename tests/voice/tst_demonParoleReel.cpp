// On a desktop where nothing has started speech-dispatcher (no screen reader), the program's own
// connections start it: the announcements' first sentence, said before the daemon was up, and a
// prompt of the voice features are played, here into a private sound server's null sink. When the
// daemon cannot be started nothing blocks, announcements still land in CORVELUNE_ANNONCES, and
// speech comes back once a daemon appears. Runs the real daemon in the test's own runtime folder
// and stops what it started; never touches another daemon on the machine.
#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/MoteurVocal.h"
#include "support/DemonParoleReel.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
QString dossierExecution() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

// A sound server of the test's own, its one output a null sink whose monitor is recorded: what
// the daemon plays lands there and nowhere else. Should the test die, the recorder dies on its
// closed pipe and the server, left without clients, ends shortly after.
class SonPrive {
public:
    bool demarrer() {
        m_serveur.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_serveur.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=10"),
                         QStringLiteral("--load=module-null-sink sink_name=nul"),
                         QStringLiteral("--load=module-native-protocol-unix")});
        m_serveur.setStandardErrorFile(QProcess::nullDevice());
        const QString prise = dossierExecution() + QStringLiteral("/pulse/native");
        if (!m_serveur.waitForStarted() || !QTest::qWaitFor([&] { return QFile::exists(prise); }, 10000))
            return false;
        m_enregistreur.start(QStringLiteral("parec"), {QStringLiteral("-d"), QStringLiteral("nul.monitor"),
                                                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                                       QStringLiteral("--rate=16000"), QStringLiteral("--channels=1")});
        return m_enregistreur.waitForStarted();
    }
    ~SonPrive() {
        for (QProcess* p : {&m_enregistreur, &m_serveur}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
    // Seconds of sound (blocks of 20 ms above a whisper) recorded since the last `oublier`.
    double secondesEntendues() {
        m_tampon += m_enregistreur.readAllStandardOutput();
        constexpr qsizetype kEchantillons = 320;
        qsizetype i = 0;
        for (; i + kEchantillons * 2 <= m_tampon.size(); i += kEchantillons * 2) {
            const auto* echantillons = reinterpret_cast<const qint16*>(m_tampon.constData() + i);
            int crete = 0;
            for (qsizetype j = 0; j < kEchantillons; ++j)
                crete = std::max(crete, std::abs(int(echantillons[j])));
            m_secondes += crete > 1000 ? 0.02 : 0;
        }
        m_tampon.remove(0, i);
        return m_secondes;
    }
    void oublier() {
        secondesEntendues();
        m_secondes = 0;
    }

private:
    QProcess m_serveur;
    QProcess m_enregistreur;
    QByteArray m_tampon;
    double m_secondes = 0;
};
} // namespace

class TestDemonParoleReel : public QObject {
    Q_OBJECT

    std::unique_ptr<SonPrive> m_son;
    QString m_annonces;

private slots:
    void initTestCase() {
        for (const char* programme : {"speech-dispatcher", "pulseaudio", "parec"})
            if (QStandardPaths::findExecutable(QLatin1String(programme)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed: the real speech daemon cannot be heard here")
                                     .arg(QLatin1String(programme))));
        // The desktop's defaults: the daemon is found, and started, in the runtime folder.
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("SPEECHD_CMD");
        qunsetenv("PULSE_SERVER");
        m_annonces = EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
        qputenv("CORVELUNE_ANNONCES", m_annonces.toLocal8Bit());
        m_son = std::make_unique<SonPrive>();
        QVERIFY(m_son->demarrer());
    }

    void cleanup() {
        Annonceur::installer(nullptr);
        DemonParoleReel::arreter();
        qunsetenv("SPEECHD_CMD");
    }

    void cleanupTestCase() { m_son.reset(); }

    // The first sentence is said as the speaker is made, before any daemon runs: the speaker's
    // connection starts one, and the sentence waits for it and is played whole.
    void annonceurDemarreLeDemon() {
        QCOMPARE(DemonParoleReel::pid(), 0);
        m_son->oublier();
        QElapsedTimer chrono;
        chrono.start();
        Annonceur::installer(std::make_unique<AnnonceurSpeechDispatcher>());
        Annonceur::courant()->definirLangue(QStringLiteral("fr"));
        QList<bool> fins;
        qint64 finMs = 0;
        Annonceur::annoncer(QStringLiteral("Bienvenue dans corvelune. Accueil, liste des outils."),
                            Annonceur::Priorite::Message, [&](bool entendue) {
                                fins << entendue;
                                finMs = chrono.elapsed();
                            });
        QTRY_VERIFY_WITH_TIMEOUT(!fins.isEmpty(), 20000);
        QCOMPARE(fins, QList<bool>{true});
        QVERIFY(DemonParoleReel::pid() != 0);
        QVERIFY(lireFichier(QStringLiteral("/proc/%1/cmdline").arg(DemonParoleReel::pid()))
                    .contains(dossierExecution().toLocal8Bit()));
        QTRY_VERIFY2(m_son->secondesEntendues() > 1.0, qPrintable(QString::number(m_son->secondesEntendues())));
        qInfo("daemon started and the sentence played in %lld ms", finMs);
    }

    // The voice features' prompts (the microphone test's) go through a connection of their own,
    // which also starts the daemon: each prompt is begun, played and ended, the first one and one
    // after the daemon went away.
    void invitesVocalesDemarrentLeDemon() {
        Synthese& synthese = Synthese::courante();
        for (const char* invite : {"Test du micro. Après le bip, dites : bonjour, ceci est un test.",
                                   "Le micro fonctionne. Voici le rapport du test."}) {
            DemonParoleReel::arreter();
            QCOMPARE(DemonParoleReel::pid(), 0);
            m_son->oublier();
            synthese.parler(QString::fromUtf8(invite), QStringLiteral("fr"), std::nullopt);
            QVERIFY(DemonParoleReel::pid() != 0);
            QTRY_VERIFY_WITH_TIMEOUT(synthese.parle(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!synthese.parle(), 30000);
            QTRY_VERIFY2(m_son->secondesEntendues() > 1.5, qPrintable(QString::number(m_son->secondesEntendues())));
        }
    }

    // A daemon that cannot be started: nothing waits on it, every announcement still lands in
    // the file, and speech comes back once a daemon appears (started here by hand).
    void demonImpossibleParlePlusTard() {
        qputenv("SPEECHD_CMD", QFile::encodeName(EnvironnementTest::courant().racine() + "/absent/speech-dispatcher"));
        QFile::remove(m_annonces);
        QElapsedTimer chrono;
        chrono.start();
        Annonceur::installer(std::make_unique<AnnonceurSpeechDispatcher>());
        QList<bool> fins;
        Annonceur::annoncer(QStringLiteral("Accueil."), Annonceur::Priorite::Message,
                            [&](bool entendue) { fins << entendue; });
        QVERIFY2(chrono.elapsed() < 2000, qPrintable(QString::number(chrono.elapsed())));
        QTRY_COMPARE(fins, QList<bool>{false});
        QCOMPARE(DemonParoleReel::pid(), 0);
        QCOMPARE(lireFichier(m_annonces), QByteArray("Accueil.\n"));

        QProcess demon;
        demon.start(QStringLiteral("speech-dispatcher"),
                    {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0")});
        QVERIFY(demon.waitForStarted());
        QVERIFY(QTest::qWaitFor([] { return DemonParoleReel::pid() != 0; }, 10000));
        // Asked again a few seconds later, as new sentences come.
        m_son->oublier();
        for (int essai = 0; essai < 15 && !fins.last(); ++essai) {
            const qsizetype avant = fins.size();
            Annonceur::annoncer(QStringLiteral("Radio."), Annonceur::Priorite::Message,
                                [&](bool entendue) { fins << entendue; });
            QTRY_VERIFY_WITH_TIMEOUT(fins.size() > avant, 15000);
            if (!fins.last())
                QTest::qWait(1000);
        }
        QVERIFY(fins.last());
        QTRY_VERIFY2(m_son->secondesEntendues() > 0.2, qPrintable(QString::number(m_son->secondesEntendues())));
        Annonceur::installer(nullptr);
        demon.terminate();
        if (!demon.waitForFinished(5000))
            demon.kill();
        demon.waitForFinished(1000);
    }
};

CORVELUNE_TEST_MAIN(TestDemonParoleReel)
#include "tst_demonParoleReel.moc"

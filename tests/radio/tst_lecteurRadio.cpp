// The station player over the real stream engine (libmpv, null audio output) against a local
// server that serves a tone it generates: volume, pause and resume, failures, the episode
// player's exclusion; and the engine's own seek, position, duration, speed and end reasons.
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/LecteurFlux.h"
#include "radio/LecteurRadio.h"

#include "support/EnvironnementTest.h"
#include "support/ServeurHttpTest.h"
#include "support/ServicesFactices.h"
#include "support/Tonalite.h"
#include <QThreadPool>

#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {
int comptesClics(const ServeurHttpTest& serveur) {
    int n = 0;
    for (const auto& requete : serveur.requetes())
        n += requete.chemin.startsWith(QLatin1String("/json/url/")) ? 1 : 0;
    return n;
}
} // namespace

class TestLecteurRadio : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;
    QStringList m_journal;
    LecteurPodcastFactice m_podcast{m_journal};
    std::unique_ptr<LecteurRadio> m_lecteur;
    int m_changements = 0;

    AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    StationRadio station(const QString& id, const QString& chemin) {
        return StationRadio{id, QStringLiteral("Radio ") + id, m_serveur.adresse(chemin).toString(), {}, std::nullopt};
    }

private slots:
    void initTestCase() {
        m_serveur.repondre("/flux", {200, {{"Content-Type", "audio/wav"}}, tonaliteWav(30)});
        m_serveur.repondre("/court", {200, {{"Content-Type", "audio/wav"}}, tonaliteWav(2)});
        // Playlists as stations publish them, naming their streams by address.
        auto liste = [this](const QByteArray& type, const QByteArray& corps) {
            return ServeurHttpTest::Reponse{200, {{"Content-Type", type}}, corps};
        };
        const QByteArray serveur = m_serveur.adresse(QString()).toEncoded();
        m_serveur.repondre("/mort.m3u", liste("audio/x-mpegurl", "#EXTM3U\n" + serveur + "/absent\n"));
        m_serveur.repondre("/vif.pls", liste("audio/x-scpls",
                                             "[playlist]\nFile1=" + serveur + "/flux\nNumberOfEntries=1\nVersion=2\n"));
        m_serveur.repondre("/court.m3u", liste("audio/x-mpegurl", serveur + "/court\n"));
        m_serveur.repondre("/imbriquee.m3u", liste("audio/x-mpegurl", serveur + "/vif.pls\n"));
        m_serveur.repondre("/deux.m3u", liste("audio/x-mpegurl", serveur + "/absent\n" + serveur + "/flux\n"));
        m_serveur.repondre("/boucle.m3u", liste("audio/x-mpegurl", serveur + "/boucle.m3u\n"));
        m_serveur.repondre("/vide.m3u", liste("audio/x-mpegurl", "#EXTM3U\n"));
        m_serveur.repondre("/json/url/a", {200, {}, "{}"});
        m_serveur.repondre("/json/url/b", {200, {}, "{}"});
    }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        Dossiers::reglages()->remove(QStringLiteral("radio.volume"));
        AnnuaireRadio annuaire;
        annuaire.schema = QStringLiteral("http");
        annuaire.serveursFixes = {QStringLiteral("127.0.0.1:%1").arg(m_serveur.port())};
        m_lecteur = std::make_unique<LecteurRadio>(annuaire);
        m_lecteur->lecteurPodcast = [this] { return &m_podcast; };
        m_lecteur->surChangement = [this] { ++m_changements; };
        m_changements = 0;
        m_journal.clear();
    }

    // Click counts still on their way finish before the next case (and before the program ends).
    void cleanup() {
        m_lecteur.reset();
        QTRY_COMPARE(AnnuaireRadio::poolRequetes().activeThreadCount(), 0);
    }

    // A station plays at the stored volume; pause then resume speak and count a second click.
    void lectureVolumePauseReprise() {
        Dossiers::reglages()->setValue(QStringLiteral("radio.volume"), 0.8f);
        QVERIFY(m_lecteur->lire(station("a", "/flux")));
        QCOMPARE(m_lecteur->etatLecture(), QStringLiteral("En écoute : Radio a"));
        QTRY_COMPARE(std::lround(m_lecteur->flux()->volume() * 100), 80L);
        QTRY_COMPARE(comptesClics(m_serveur), 1);
        m_lecteur->basculerPause();
        QCOMPARE(annonces().derniere(), QStringLiteral("Pause : Radio a."));
        QCOMPARE(m_lecteur->etatLecture(), QStringLiteral("En pause : Radio a"));
        m_lecteur->basculerPause();
        QCOMPARE(annonces().derniere(), QStringLiteral("Reprise : Radio a."));
        QTRY_COMPARE(comptesClics(m_serveur), 2);
        QVERIFY(!m_lecteur->enPause());

        m_lecteur->changerVolume(0.1f);
        QCOMPARE(annonces().derniere(), QStringLiteral("Volume 90 %."));
        QTRY_COMPARE(std::lround(m_lecteur->flux()->volume() * 100), 90L);
        m_lecteur->rendreMuet(true);
        QTRY_COMPARE(m_lecteur->flux()->volume(), 0.0);

        m_lecteur->arreter();
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio arrêtée : Radio a."));
        m_lecteur->arreter();
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucune radio en cours."));
        m_lecteur->basculerPause();
        QCOMPARE(annonces().derniere(), QStringLiteral("Aucune radio en cours."));
    }

    // A stream that cannot be played is reported once, by name; a late failure of a replaced
    // station is not.
    void echecs() {
        QVERIFY(m_lecteur->lire(station("a", "/absent")));
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Radio a ne répond pas. Choisissez une autre radio."));
        QVERIFY(!m_lecteur->enCours());
        QVERIFY(m_lecteur->etatLecture().startsWith(QStringLiteral("Aucune radio en cours")));

        annonces().vider();
        QVERIFY(m_lecteur->lire(station("a", "/absent")));
        QVERIFY(m_lecteur->lire(station("b", "/flux")));
        QTest::qWait(1500);
        QCOMPARE(m_lecteur->enCours()->id, QStringLiteral("b"));
        QVERIFY(annonces().annonces().isEmpty());

        // An address that gives no stream: nothing starts.
        QVERIFY(!m_lecteur->lire(StationRadio{"c", "Radio c", "file:///etc/passwd", {}, std::nullopt}));
        QVERIFY(!m_lecteur->enCours());
    }

    // Starting a station saves, releases and signals a loaded episode first.
    void exclusionPodcast() {
        m_podcast.episode = true;
        QVERIFY(m_lecteur->lire(station("a", "/flux")));
        QCOMPARE(m_journal, (QStringList{"lecteurPodcast.memoriserPosition", "lecteurPodcast.libererLecteur",
                                         "lecteurPodcast.signalerChangement"}));
        m_lecteur->arreterLecture();
    }

    void volumeParPas_data() {
        QTest::addColumn<double>("stocke");
        QTest::addColumn<float>("pas");
        QTest::addColumn<QString>("dit");
        QTest::newRow("0,8 +") << 0.8 << 0.1f << "Volume 90 %.";
        QTest::newRow("1 +") << 1.0 << 0.1f << "Volume 100 %.";
        QTest::newRow("0 -") << 0.0 << -0.1f << "Volume 0 %.";
        QTest::newRow("0,85 +") << 0.85 << 0.1f << "Volume 100 %.";
        QTest::newRow("absent -") << -1.0 << -0.1f << "Volume 70 %.";
    }
    void volumeParPas() {
        QFETCH(double, stocke);
        QFETCH(float, pas);
        QFETCH(QString, dit);
        if (stocke >= 0)
            Dossiers::reglages()->setValue(QStringLiteral("radio.volume"), stocke);
        m_lecteur->changerVolume(pas);
        QCOMPARE(annonces().derniere(), dit);
    }

    // An address that is a playlist plays what it names as the same stream: ready, times and
    // its end are reported for it; a dead stream behind it fails as quickly as a dead address;
    // entries that are not http or https are never opened.
    void listeDeLecture_data() {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<bool>("joue");                    // opens, and its times come
        QTest::addColumn<LecteurFlux::Fin>("finAttendue"); // by itself, or after `arreter`
        QTest::newRow("flux mort") << "/mort.m3u" << false << LecteurFlux::Fin::erreur;
        QTest::newRow("flux vivant") << "/vif.pls" << true << LecteurFlux::Fin::arrete;
        QTest::newRow("flux court") << "/court.m3u" << true << LecteurFlux::Fin::finDuFlux;
        QTest::newRow("liste dans une liste") << "/imbriquee.m3u" << true << LecteurFlux::Fin::arrete;
        QTest::newRow("le second répond") << "/deux.m3u" << true << LecteurFlux::Fin::arrete;
        QTest::newRow("liste qui se nomme") << "/boucle.m3u" << false << LecteurFlux::Fin::erreur;
        QTest::newRow("liste vide") << "/vide.m3u" << false << LecteurFlux::Fin::erreur;
        QTest::newRow("autres protocoles") << "/protocoles.m3u" << false << LecteurFlux::Fin::erreur;
    }
    void listeDeLecture() {
        QFETCH(QString, chemin);
        QFETCH(bool, joue);
        QFETCH(LecteurFlux::Fin, finAttendue);
        // Something listens where the other protocols point: nothing may connect to it.
        QTcpServer piege;
        QVERIFY(piege.listen(QHostAddress::LocalHost));
        const QByteArray ailleurs = "127.0.0.1:" + QByteArray::number(piege.serverPort());
        m_serveur.repondre("/protocoles.m3u", {200,
                                               {{"Content-Type", "audio/x-mpegurl"}},
                                               "file:///etc/hostname\n/etc/hostname\ntcp://" + ailleurs + "\nrtsp://" +
                                                   ailleurs + "/x\nftp://" + ailleurs + "/x.mp3\n"});

        auto flux = LecteurFlux::creer();
        QSignalSpy fins(flux.get(), &LecteurFlux::fin);
        QSignalSpy prets(flux.get(), &LecteurFlux::pret);
        QSignalSpy temps(flux.get(), &LecteurFlux::temps);
        QElapsedTimer chrono;
        chrono.start();
        QVERIFY(flux->charger(m_serveur.adresse(chemin)));
        if (joue) {
            QTRY_COMPARE_WITH_TIMEOUT(prets.size(), 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(temps.size() >= 2, 10000);
            if (finAttendue == LecteurFlux::Fin::arrete) {
                QVERIFY(fins.isEmpty());
                flux->arreter();
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(fins.size(), 1, 10000);
        QCOMPARE(fins.first().first().value<LecteurFlux::Fin>(), finAttendue);
        if (!joue) {
            QVERIFY2(chrono.elapsed() < 5000, qPrintable(QString::number(chrono.elapsed())));
            QVERIFY(prets.isEmpty());
            QVERIFY(temps.isEmpty());
        }
        QTest::qWait(300);
        QCOMPARE(fins.size(), 1);
        QVERIFY(!piege.hasPendingConnections());
        QVERIFY(!piege.waitForNewConnection(0));
    }

    // The station behind a dead playlist is said not to answer, and is no longer current.
    void stationMorteDerriereUneListe() {
        QVERIFY(m_lecteur->lire(station("a", "/mort.m3u")));
        QTRY_COMPARE(annonces().derniere(), QStringLiteral("Radio a ne répond pas. Choisissez une autre radio."));
        QVERIFY(!m_lecteur->enCours());
    }

    // The engine itself: position, seek, duration, speed, and how a stream ends.
    void moteurFlux() {
        auto flux = LecteurFlux::creer();
        QSignalSpy fins(flux.get(), &LecteurFlux::fin);
        QSignalSpy prets(flux.get(), &LecteurFlux::pret);
        QVERIFY(!flux->charger(QUrl("file:///etc/hostname")));
        QVERIFY(!flux->charger(QUrl("http:///sans-hote")));
        QVERIFY(flux->charger(m_serveur.adresse("/flux")));
        // A seek asked while the stream is still opening may be lost: wait until it is open.
        QTRY_COMPARE(prets.size(), 1);
        QTRY_VERIFY(flux->duree().has_value());
        QVERIFY(std::abs(*flux->duree() - 30) < 1);
        flux->reglerVitesse(2);
        flux->chercher(20, false);
        QTRY_VERIFY_WITH_TIMEOUT(flux->position().value_or(0) >= 20, 20000);
        flux->arreter();
        QTRY_COMPARE(fins.size(), 1);
        QCOMPARE(fins.last().first().value<LecteurFlux::Fin>(), LecteurFlux::Fin::arrete);

        QVERIFY(flux->charger(m_serveur.adresse("/court")));
        QTRY_COMPARE_WITH_TIMEOUT(fins.size(), 2, 10000);
        QCOMPARE(fins.last().first().value<LecteurFlux::Fin>(), LecteurFlux::Fin::finDuFlux);
        QVERIFY(flux->charger(m_serveur.adresse("/absent")));
        QTRY_COMPARE(fins.size(), 3);
        QCOMPARE(fins.last().first().value<LecteurFlux::Fin>(), LecteurFlux::Fin::erreur);
    }
};

CORVELUNE_TEST_MAIN(TestLecteurRadio)
#include "tst_lecteurRadio.moc"

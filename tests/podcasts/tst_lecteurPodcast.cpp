// The episode player. Over the fake stream engine: resume and the saved position, the
// 10-second saves, stop, seek, pause, where the listening is, speed and volume, the exclusion
// with the station player, failures and early ends, addresses that never reach the engine.
// Over the real engine (libmpv, null audio output) with a tone served by a local server: an
// episode that plays to its end, a missing one, a late failure of a replaced episode, the
// resume seek.
#include "platform/Dossiers.h"
#include "platform/LecteurFlux.h"
#include "podcasts/LecteurPodcast.h"
#include "podcasts/MemoirePodcasts.h"
#include "radio/LecteurRadio.h"

#include "support/EnvironnementTest.h"
#include "support/LecteurFluxFactice.h"
#include "support/ServeurHttpTest.h"
#include "support/Tonalite.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QThreadPool>

#include <cmath>
#include <limits>

namespace {
const PodcastTrouve kPodcast{QStringLiteral("Le podcast"), QStringLiteral("Auteur"),
                             QStringLiteral("https://flux.test/p.xml")};

EpisodePodcast episode(const QString& titre, const QString& adresse, std::optional<double> duree = std::nullopt) {
    return EpisodePodcast{titre, adresse, std::nullopt, duree, {}};
}
const EpisodePodcast kE = episode(QStringLiteral("E"), QStringLiteral("https://media.test/e.mp3"));

// How podcast hosts serve a file: whole, or from the byte the player asks for when it seeks.
ServeurHttpTest::Reponse fichierAvecPlages(const QByteArray& fichier, const ServeurHttpTest::Requete& requete) {
    const QByteArray plage = requete.entetes.value("range");
    const qsizetype debut = plage.startsWith("bytes=") ? plage.mid(6, plage.indexOf('-') - 6).toLongLong() : 0;
    QList<QPair<QByteArray, QByteArray>> entetes{{"Content-Type", "audio/wav"}, {"Accept-Ranges", "bytes"}};
    if (debut <= 0 || debut >= fichier.size())
        return {200, entetes, fichier};
    entetes.append({"Content-Range", "bytes " + QByteArray::number(debut) + '-' +
                                         QByteArray::number(fichier.size() - 1) + '/' +
                                         QByteArray::number(fichier.size())});
    return {206, entetes, fichier.mid(debut)};
}
} // namespace

class TestLecteurPodcast : public QObject {
    Q_OBJECT

    ServeurHttpTest m_serveur;
    std::unique_ptr<LecteurRadio> m_radio;
    std::unique_ptr<LecteurPodcast> m_lecteur;
    int m_changements = 0;
    int m_changementsRadio = 0;

    static AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    LecteurFluxFactice& flux() { return *static_cast<LecteurFluxFactice*>(m_lecteur->flux()); }
    StationRadio station() const {
        return StationRadio{"a", "Radio a", m_serveur.adresse("/station").toString(), {}, std::nullopt};
    }
    // Plays kE, open with that length, up to that time.
    void jouerE(std::optional<double> duree, double jusqua) {
        m_lecteur->lireEpisode(kE, kPodcast);
        flux().ouvrir(duree);
        flux().jouer(jusqua);
    }
    static QStringList chargements() {
        return LecteurFluxFactice::journal.filter(QRegularExpression(QStringLiteral("^charger ")));
    }

private slots:
    void initTestCase() {
        m_serveur.repondre("/json/url/a", {200, {}, "{}"});
        m_serveur.repondre("/station", {200, {{"Content-Type", "audio/wav"}}, tonaliteWav(30)});
        m_serveur.repondreAvec("/long", [fichier = tonaliteWav(120)](const ServeurHttpTest::Requete& requete) {
            return fichierAvecPlages(fichier, requete);
        });
        m_serveur.repondre("/court", {200, {{"Content-Type", "audio/wav"}}, tonaliteWav(2)});
        // Two seconds of a two-minute episode, then the connection drops.
        ServeurHttpTest::Reponse coupe{200, {{"Content-Type", "audio/wav"}}, tonaliteWav(120)};
        coupe.couperApres = 2 * 16000;
        m_serveur.repondre("/coupe", coupe);
    }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        LecteurFluxFactice::installer();
        LecteurFluxFactice::journal.clear();
        MemoirePodcasts::oublierPodcasts();
        Dossiers::reglages()->setValue(QStringLiteral("radio.volume"), 0.5);
        AnnuaireRadio annuaire;
        annuaire.schema = QStringLiteral("http");
        annuaire.serveursFixes = {QStringLiteral("127.0.0.1:%1").arg(m_serveur.port())};
        m_radio = std::make_unique<LecteurRadio>(annuaire);
        m_lecteur = std::make_unique<LecteurPodcast>(*m_radio);
        m_radio->lecteurPodcast = [this] { return m_lecteur.get(); };
        m_radio->surChangement = [this] { ++m_changementsRadio; };
        m_lecteur->surChangement = [this] { ++m_changements; };
        m_changements = m_changementsRadio = 0;
    }

    void cleanup() {
        m_lecteur.reset();
        m_radio.reset();
        QTRY_COMPARE(AnnuaireRadio::poolRequetes().activeThreadCount(), 0);
    }

    // Where an episode starts again, what is said, and the seek once the stream is open.
    void reprise_data() {
        QTest::addColumn<double>("stockee");
        QTest::addColumn<bool>("termine");
        QTest::addColumn<QString>("dit");
        QTest::addColumn<QString>("recherche");
        QTest::newRow("jamais écouté") << 0.0 << false << "Lecture : E."
                                       << "";
        QTest::newRow("8 secondes") << 8.0 << false << "Lecture : E."
                                    << "";
        QTest::newRow("100 secondes") << 100.0 << false << "Lecture : E, reprise à 1 minute 35 secondes."
                                      << "chercher 95";
        QTest::newRow("11 secondes") << 11.0 << false << "Lecture : E, reprise à 6 secondes."
                                     << "chercher 6";
        QTest::newRow("terminé") << 100.0 << true << "Lecture : E."
                                 << "";
    }
    void reprise() {
        QFETCH(double, stockee);
        QFETCH(bool, termine);
        QFETCH(QString, dit);
        QFETCH(QString, recherche);
        MemoirePodcasts::positionEpisode(kE, stockee);
        if (termine)
            MemoirePodcasts::marquerTermine(kE, true);
        m_lecteur->lireEpisode(kE, kPodcast);
        QCOMPARE(annonces().derniere(), dit);
        QCOMPARE(m_changements, 1);
        QCOMPARE(m_lecteur->statutLecture(), QStringLiteral("En écoute : E"));
        QCOMPARE(m_lecteur->podcast(), kPodcast);
        QCOMPARE(MemoirePodcasts::derniereEcoute(), (MemoirePodcasts::Derniere{kE, kPodcast}));
        QCOMPARE(chargements(), QStringList{"charger https://media.test/e.mp3"});

        // While the resume is to come, neither the 10-second saves nor a pause touch the stored
        // position.
        flux().jouer(12);
        m_lecteur->pauseOuReprise();
        m_lecteur->pauseOuReprise();
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), recherche.isEmpty() ? 12.0 : stockee);
        flux().ouvrir(3600);
        QCOMPARE(LecteurFluxFactice::journal.filter("chercher"),
                 recherche.isEmpty() ? QStringList() : QStringList{recherche});
        // From then on the playback time is saved.
        flux().jouer(flux().position().value_or(0) + 20);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), *flux().position());
    }

    // Playback saves as its time crosses each 10-second step, forward or back.
    void sauvegardesPeriodiques() {
        jouerE(3600, 4);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 0.0);
        flux().jouer(10.5);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 10.5);
        flux().jouer(19);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 10.5);
        flux().jouer(20.25);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 20.25);
        flux().jouer(8);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 8.0);
        QCOMPARE(m_changements, 1); // saving says nothing to the window
    }

    // Stopping stores where it was, finishes the episode in its last 30 seconds, stores nothing at 0.
    void arret_data() {
        QTest::addColumn<double>("dureeFlux");
        QTest::addColumn<double>("dureeFeed");
        QTest::addColumn<double>("temps");
        QTest::addColumn<double>("stockee");
        QTest::addColumn<bool>("termine");
        QTest::newRow("12 minutes sur 60") << 3600.0 << 0.0 << 720.0 << 720.0 << false;
        QTest::newRow("20 s avant la fin") << 3600.0 << 0.0 << 3580.0 << 0.0 << true;
        QTest::newRow("à 0") << 3600.0 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("durée de l’épisode seule") << 0.0 << 3600.0 << 3580.0 << 0.0 << true;
        QTest::newRow("durée inconnue") << 0.0 << 0.0 << 3580.0 << 3580.0 << false;
    }
    void arret() {
        QFETCH(double, dureeFlux);
        QFETCH(double, dureeFeed);
        QFETCH(double, temps);
        QFETCH(double, stockee);
        QFETCH(bool, termine);
        const EpisodePodcast e = episode("E", kE.adresse, dureeFeed > 0 ? std::optional(dureeFeed) : std::nullopt);
        m_lecteur->lireEpisode(e, kPodcast);
        flux().ouvrir(dureeFlux > 0 ? std::optional(dureeFlux) : std::nullopt);
        flux().jouer(temps);
        MemoirePodcasts::positionEpisode(e, 0); // only the stop stores below
        m_changements = 0;
        m_lecteur->arreterPodcast();
        QCOMPARE(annonces().derniere(), QStringLiteral("Podcast arrêté : E. Il reprendra là où vous en étiez."));
        QCOMPARE(MemoirePodcasts::positionEpisode(e), stockee);
        QCOMPARE(MemoirePodcasts::estTermine(e), termine);
        QVERIFY(!m_lecteur->enCours());
        QCOMPARE(m_lecteur->podcast(), kPodcast);
        QCOMPARE(m_changements, 1);
        QCOMPARE(LecteurFluxFactice::journal.last(), QStringLiteral("arreter"));
        QCOMPARE(m_lecteur->statutLecture(), QStringLiteral("Aucun podcast en cours"));
    }

    // Seeks stay between 0 and 1 second before the end; the step asked for is what is said.
    void deplacement_data() {
        QTest::addColumn<double>("duree");
        QTest::addColumn<double>("temps");
        QTest::addColumn<double>("pas");
        QTest::addColumn<double>("cible");
        QTest::addColumn<QString>("dit");
        QTest::newRow("-15 à 5 s") << 3600.0 << 5.0 << -15.0 << 0.0 << "Moins 15 secondes.";
        QTest::newRow("+30 à 10 s de la fin") << 3600.0 << 3590.0 << 30.0 << 3599.0 << "Plus 30 secondes.";
        QTest::newRow("+30 sans durée") << 0.0 << 100.0 << 30.0 << 130.0 << "Plus 30 secondes.";
        QTest::newRow("fraction") << 3600.0 << 100.0 << -15.75 << 84.25 << "Moins 15 secondes.";
    }
    void deplacement() {
        QFETCH(double, duree);
        QFETCH(double, temps);
        QFETCH(double, pas);
        QFETCH(double, cible);
        QFETCH(QString, dit);
        jouerE(duree > 0 ? std::optional(duree) : std::nullopt, temps);
        m_changements = 0;
        m_lecteur->deplacerLecture(pas);
        QCOMPARE(LecteurFluxFactice::journal.last(), QStringLiteral("chercher %1").arg(cible));
        QCOMPARE(annonces().derniere(), dit);
        QCOMPARE(m_changements, 0);
    }

    // Pause and resume speak and save; where the listening is, paused, in the example's words.
    void pauseEtOuEnEst() {
        const EpisodePodcast t = episode("T", "https://media.test/t.mp3");
        m_lecteur->lireEpisode(t, kPodcast);
        flux().ouvrir(3725);
        flux().jouer(90);
        m_changements = 0;
        m_lecteur->pauseOuReprise();
        QCOMPARE(annonces().derniere(), QStringLiteral("Pause à 1 minute 30 secondes."));
        QCOMPARE(LecteurFluxFactice::journal.last(), QStringLiteral("pause"));
        QCOMPARE(MemoirePodcasts::positionEpisode(t), 90.0);
        QCOMPARE(m_lecteur->statutLecture(), QStringLiteral("En pause : T"));
        QCOMPARE(m_lecteur->ouEnEst(), QStringLiteral("T : 1 minute 30 secondes sur 1 heure 2 minutes, en pause."));
        m_lecteur->pauseOuReprise();
        QCOMPARE(annonces().derniere(), QStringLiteral("Reprise : T."));
        QCOMPARE(LecteurFluxFactice::journal.last(), QStringLiteral("lecture"));
        QCOMPARE(m_lecteur->ouEnEst(), QStringLiteral("T : 1 minute 30 secondes sur 1 heure 2 minutes."));
        QCOMPARE(m_changements, 2);

        // The feed's length stands in for a stream that gives none.
        m_lecteur->lireEpisode(episode("U", "https://media.test/u.mp3", 61), kPodcast);
        flux().ouvrir();
        QCOMPARE(m_lecteur->ouEnEst(), QStringLiteral("U : 0 seconde sur 1 minute 1 seconde."));
        QCOMPARE(m_lecteur->dureeConnue(), 61.0);
    }

    // Without an episode the commands say so and the silent ones do nothing.
    void sansEpisode() {
        for (const auto& commande : std::initializer_list<std::function<void()>>{
                 [this] { m_lecteur->pauseOuReprise(); }, [this] { m_lecteur->arreterPodcast(); },
                 [this] { m_lecteur->deplacerLecture(30); }}) {
            annonces().vider();
            commande();
            QCOMPARE(annonces().annonces(), QStringList{"Aucun podcast en cours."});
        }
        annonces().vider();
        m_lecteur->memoriserPosition();
        m_lecteur->libererLecteur();
        m_lecteur->changerVitesse(1.5f);
        QVERIFY(annonces().annonces().isEmpty());
        QCOMPARE(m_lecteur->ouEnEst(), QStringLiteral("Aucun podcast en cours."));
        QCOMPARE(m_lecteur->position(), 0.0);
        QCOMPARE(m_lecteur->dureeConnue(), std::nullopt);
        QCOMPARE(m_changements, 0);
    }

    // The shared volume goes through the station player, which speaks it; the speed is stored and
    // applied, and a stored speed the engine would refuse plays at 1.
    void volumeEtVitesse() {
        jouerE(3600, 10);
        QCOMPARE(flux().volume(), 0.5);
        m_lecteur->ajusterVolume(0.1f);
        QCOMPARE(annonces().derniere(), QStringLiteral("Volume 60 %."));
        QCOMPARE(flux().volume(), double(0.6f));
        m_lecteur->changerVitesse(1.5f);
        QCOMPARE(flux().vitesse, 1.5);
        QCOMPARE(LecteurPodcast::vitesse(), 1.5f);

        Dossiers::reglages()->setValue(QStringLiteral("podcast.vitesse"), std::numeric_limits<double>::quiet_NaN());
        m_lecteur->lireEpisode(kE, kPodcast);
        QCOMPARE(flux().vitesse, 1.0);
        Dossiers::reglages()->setValue(QStringLiteral("podcast.vitesse"), -2);
        m_lecteur->lireEpisode(kE, kPodcast);
        QCOMPARE(flux().vitesse, 1.0);
    }

    // An episode stops the station (and tells the radio window); a station saves and releases
    // the episode (and tells the podcasts window).
    void exclusion() {
        QVERIFY(m_radio->lire(station()));
        m_changementsRadio = 0;
        jouerE(3600, 720);
        QVERIFY(!m_radio->enCours());
        QCOMPARE(m_changementsRadio, 1);
        QVERIFY(m_lecteur->enCours());

        MemoirePodcasts::positionEpisode(kE, 0);
        m_changements = 0;
        QVERIFY(m_radio->lire(station()));
        QVERIFY(!m_lecteur->enCours());
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 720.0);
        QCOMPARE(m_changements, 1);
        QVERIFY(m_radio->enCours());
        m_radio->arreterLecture();
    }

    // A stream that fails, or that runs out well before its end, is spoken as a failure; the
    // real end finishes the episode.
    void fins_data() {
        QTest::addColumn<bool>("erreur");
        QTest::addColumn<double>("duree");
        QTest::addColumn<double>("temps");
        QTest::addColumn<QString>("dit");
        QTest::addColumn<double>("stockee");
        QTest::addColumn<bool>("termine");
        const QString echec = QStringLiteral("Cet épisode ne peut pas être lu. Vérifiez votre connexion à Internet.");
        QTest::newRow("échec") << true << 3600.0 << 1200.0 << echec << 300.0 << false;
        QTest::newRow("connexion coupée") << false << 3600.0 << 1200.0 << echec << 1200.0 << false;
        QTest::newRow("fin") << false << 3600.0 << 3590.0 << "Épisode terminé : E." << 0.0 << true;
        QTest::newRow("fin, durée inconnue") << false << 0.0 << 1200.0 << "Épisode terminé : E." << 0.0 << true;
    }
    void fins() {
        QFETCH(bool, erreur);
        QFETCH(double, duree);
        QFETCH(double, temps);
        QFETCH(QString, dit);
        QFETCH(double, stockee);
        QFETCH(bool, termine);
        MemoirePodcasts::positionEpisode(kE, 305);
        m_lecteur->lireEpisode(kE, kPodcast);
        m_changements = 0;
        if (erreur) {
            flux().echouer();
        } else {
            flux().ouvrir(duree > 0 ? std::optional(duree) : std::nullopt);
            flux().jouer(temps);
            MemoirePodcasts::positionEpisode(kE, 305); // only the end stores below
            flux().terminer();
        }
        QCOMPARE(annonces().derniere(), dit);
        QVERIFY(!m_lecteur->enCours());
        QCOMPARE(m_changements, 1);
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), erreur ? 305.0 : stockee);
        QCOMPARE(MemoirePodcasts::estTermine(kE), termine);
        // An end reported once nothing is loaded any more changes nothing.
        flux().echouer();
        QCOMPARE(m_changements, 1);
    }

    // Addresses that are not http or https: the episode and the station already stopped, the
    // failure is said, nothing reaches the engine.
    void adressesRefusees_data() {
        QTest::addColumn<QString>("adresse");
        for (const char* adresse : {"file:///etc/passwd", "lavfi://sine", "edl://%0%file:///etc/passwd",
                                    "ytdl://exemple", "https://", "javascript:alert(1)", "une page", ""})
            QTest::newRow(adresse) << QString::fromUtf8(adresse);
    }
    void adressesRefusees() {
        QFETCH(QString, adresse);
        const EpisodePodcast mauvais = episode("Mauvais", adresse);
        const QString echec = QStringLiteral("Cet épisode ne peut pas être lu. Vérifiez votre connexion à Internet.");
        jouerE(3600, 400);
        MemoirePodcasts::positionEpisode(kE, 0);
        LecteurFluxFactice::journal.clear();
        m_changements = 0;
        m_lecteur->lireEpisode(mauvais, kPodcast);
        QCOMPARE(annonces().derniere(), echec);
        QCOMPARE(m_changements, 1);
        QVERIFY(!m_lecteur->enCours());
        QCOMPARE(MemoirePodcasts::positionEpisode(kE), 400.0);
        QCOMPARE(m_lecteur->statutLecture(), QStringLiteral("Aucun podcast en cours"));

        QVERIFY(m_radio->lire(station()));
        m_changementsRadio = 0;
        m_lecteur->lireEpisode(mauvais, kPodcast);
        QCOMPARE(annonces().derniere(), echec);
        QVERIFY(!m_radio->enCours());
        QCOMPARE(m_changementsRadio, 1);
        QCOMPARE(chargements(), QStringList{"charger " + station().adresse});
    }

    // ---- the real engine

    // An episode plays to its end; a missing one is a failure; an address that is not http
    // never makes an engine.
    void mpvLectureEtFin() {
        LecteurFlux::installerFabrique({});
        m_lecteur->lireEpisode(episode("Fichier", "file:///etc/hostname"), kPodcast);
        QVERIFY(!m_lecteur->flux());

        const EpisodePodcast court = episode("Court", m_serveur.adresse("/court").toString());
        m_lecteur->lireEpisode(court, kPodcast);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture : Court."));
        QTRY_COMPARE_WITH_TIMEOUT(annonces().derniere(), QStringLiteral("Épisode terminé : Court."), 15000);
        QVERIFY(MemoirePodcasts::estTermine(court));
        QVERIFY(!m_lecteur->enCours());

        const QString echec = QStringLiteral("Cet épisode ne peut pas être lu. Vérifiez votre connexion à Internet.");
        m_lecteur->lireEpisode(episode("Absent", m_serveur.adresse("/absent").toString()), kPodcast);
        QTRY_COMPARE(annonces().derniere(), echec);
        QVERIFY(!m_lecteur->enCours());

        // A connection that drops far from the end is a failure, not the end of the episode.
        const EpisodePodcast coupe = episode("Coupé", m_serveur.adresse("/coupe").toString());
        m_lecteur->lireEpisode(coupe, kPodcast);
        QTRY_COMPARE_WITH_TIMEOUT(annonces().derniere(), echec, 15000);
        QVERIFY(!MemoirePodcasts::estTermine(coupe));
        QVERIFY(MemoirePodcasts::positionEpisode(coupe) > 1); // where it got to is kept
        QVERIFY(!m_lecteur->enCours());
    }

    // The failure of an episode already replaced is not reported; the next one resumes where it
    // was left once its stream is open.
    void mpvRepriseEtEchecTardif() {
        LecteurFlux::installerFabrique({});
        const EpisodePodcast long_ = episode("Long", m_serveur.adresse("/long").toString());
        MemoirePodcasts::positionEpisode(long_, 20);
        m_lecteur->lireEpisode(episode("Absent", m_serveur.adresse("/absent").toString()), kPodcast);
        m_lecteur->lireEpisode(long_, kPodcast);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture : Long, reprise à 15 secondes."));
        QTRY_VERIFY_WITH_TIMEOUT(m_lecteur->position() >= 15, 10000);
        QVERIFY(m_lecteur->position() < 25);
        QTest::qWait(500);
        QCOMPARE(annonces().derniere(), QStringLiteral("Lecture : Long, reprise à 15 secondes."));
        QVERIFY(m_lecteur->enCours());
        QVERIFY(std::abs(*m_lecteur->dureeConnue() - 120) < 1);
        m_lecteur->arreterPodcast();
        QVERIFY(MemoirePodcasts::positionEpisode(long_) >= 15);
    }
};

CORVELUNE_TEST_MAIN(TestLecteurPodcast)
#include "tst_lecteurPodcast.moc"

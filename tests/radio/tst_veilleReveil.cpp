// The sleep timer and the radio alarm on a manual clock in Paris: warnings, good night, typed
// times, the alarm's next date across weekends and clock changes, its muted preparation, its
// ring without the radio window, the fallback chime and Ctrl-P.
#include "app/Traduction.h"
#include "app/ui/Application.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "platform/MaintienEveil.h"
#include "platform/Minuteries.h"
#include "platform/Sons.h"
#include "radio/FavorisEnCours.h"
#include "radio/FavorisRadio.h"
#include "support/LecteurFluxFactice.h"
#include "radio/LecteurRadio.h"
#include "radio/MiseEnVeille.h"
#include "radio/ReveilRadio.h"
#include "support/EnvironnementTest.h"
#include "support/ServicesFactices.h"

#include <QSettings>
#include <QTest>
#include <QTimeZone>

// Time moves only when a test moves it: advancing m_minuteries lets due timers run against the
// same manual clock, so hours pass at once and results are exact to the second. init() builds the
// chain again for each test and each data row: clock, timers and sounds first, then the radio
// player, the sleep timer that stops it, and the alarm that uses both. Tests observe the outcome
// through announcements, recorded sounds, the fake stream and the stored settings.
class TestVeilleReveil : public QObject {
    Q_OBJECT

    const QTimeZone m_paris{"Europe/Paris"};
    // This pointer and the two below are borrowed: init() hands ownership to the installed service
    // and renews them each time, so a copy must not be kept from one test to the next.
    HorlogeManuelle* m_horloge = nullptr;
    MinuteriesManuelles* m_minuteries = nullptr;
    SonsEnregistres* m_sons = nullptr;
    // Declared before m_podcast, which is built from it and writes its calls into it; members are
    // initialised in declaration order.
    QStringList m_journal;
    LecteurPodcastFactice m_podcast{m_journal};
    // The next two objects hold on to this player, so the three are declared, built and released
    // in dependency order.
    std::unique_ptr<LecteurRadio> m_lecteur;
    std::unique_ptr<MiseEnVeille> m_veille;
    std::unique_ptr<ReveilRadio> m_reveil;
    const StationRadio m_station{"a", "Radio a", "http://flux.test/a", {}, std::nullopt};

    AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    QDateTime paris(int annee, int mois, int jour, int h, int m, int s = 0) {
        return QDateTime(QDate(annee, mois, jour), QTime(h, m, s), m_paris);
    }
    // Sets the clock without going through the timers, so tests call it before programming
    // anything; once a timer is pending they advance m_minuteries instead.
    void regler(const QDateTime& instant) { m_horloge->regler(instant); }
    // Counts a text among the announcements kept since the last reset or vider(), which also
    // allows checking that something was not said.
    int compter(const QString& texte) { return int(annonces().annonces().count(texte)); }

private slots:
    // Runs once, before the first init(), so that every LecteurRadio built there uses fake
    // streams.
    void initTestCase() { LecteurFluxFactice::installer(); }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        // The expected texts are in French, so the language has to be stored before the
        // translations are loaded.
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        chargerTraductions();
        // 4 May 2026 is a Monday, an ordinary weekday far from any clock change. Tests that depend
        // on the date set their own.
        auto horloge = std::make_unique<HorlogeManuelle>(paris(2026, 5, 4, 10, 0));
        m_horloge = horloge.get();
        Horloge::installer(std::move(horloge));
        // The timers read the manual clock, so it must be installed first; with two separate
        // clocks, advancing one would not move the other.
        auto minuteries = std::make_unique<MinuteriesManuelles>(*m_horloge);
        m_minuteries = minuteries.get();
        Minuteries::installer(std::move(minuteries));
        auto sons = std::make_unique<SonsEnregistres>();
        m_sons = sons.get();
        Sons::installer(std::move(sons));
        // The alarm, the volume and the favourites outlive the objects that wrote them, so they
        // are cleared here or one test would change the next.
        Dossiers::reglages()->remove(QStringLiteral("radio.reveil"));
        Dossiers::reglages()->remove(QStringLiteral("radio.volume"));
        FavorisRadio::effacer();
        m_journal.clear();
        m_podcast.episode = false;
        m_lecteur = std::make_unique<LecteurRadio>(AnnuaireRadio{});
        m_lecteur->lecteurPodcast = [this] { return &m_podcast; };
        m_veille = std::make_unique<MiseEnVeille>(*m_lecteur);
        m_veille->lecteurPodcast = m_lecteur->lecteurPodcast;
        // The zone is fixed for the sleep timer and the alarm alike, so the expected times do not
        // depend on the computer running the tests.
        m_veille->fuseau = m_paris;
        m_reveil = std::make_unique<ReveilRadio>(*m_lecteur, *m_veille);
        m_reveil->fuseau = m_paris;
    }

    // Reverse order of construction: the alarm refers to the sleep timer and the player, and the
    // sleep timer to the player, so none outlives what it uses.
    void cleanup() {
        m_reveil.reset();
        m_veille.reset();
        m_lecteur.reset();
    }

    // A warning one minute before only above 120 s; good night said once for station and episode.
    void avertissementEtBonneNuit() {
        m_lecteur->lire(m_station);
        m_podcast.episode = true;
        // 121 s is the shortest delay that gets a warning. After 60 s there are 61 left and
        // nothing is said; one second later exactly 60 are left and the warning comes, once.
        m_veille->programmerVeille(std::nullopt, 121);
        QCOMPARE(annonces().derniere(), QStringLiteral("Mise en veille dans 2 minutes 1 seconde."));
        m_minuteries->avancer(60);
        QCOMPARE(compter("Mise en veille dans une minute."), 0);
        m_minuteries->avancer(1);
        QCOMPARE(compter("Mise en veille dans une minute."), 1);
        m_minuteries->avancer(60);
        QCOMPARE(compter("Mise en veille : écoute arrêtée. Bonne nuit."), 1);
        QVERIFY(!m_lecteur->enCours());
        // The end of the timer must reach the podcast as well as the radio; the fake player's
        // journal is the trace of that call.
        QVERIFY(m_journal.contains("lecteurPodcast.libererLecteur"));
        QVERIFY(!m_veille->fin());

        m_lecteur->lire(m_station);
        // The first half has already produced both sentences, so without emptying the list the
        // counts of zero below would fail.
        annonces().vider();
        m_veille->programmerVeille(std::nullopt, 120);
        // Stops one second before the end, well past the point where a warning would have been
        // due: at exactly 120 s there is none.
        m_minuteries->avancer(119);
        QCOMPARE(compter("Mise en veille dans une minute."), 0);
        // Nothing playing at the end: silence.
        m_lecteur->arreterLecture();
        m_minuteries->avancer(1);
        QCOMPARE(compter("Mise en veille : écoute arrêtée. Bonne nuit."), 0);
        QCOMPARE(m_veille->tempsRestant(), QStringLiteral("désactivée"));
    }

    // The remaining time is rounded to the nearest minute, halves upwards: 89 s is still 1 minute,
    // 90 s becomes 2, and 871 s, or 14 min 31 s, becomes 15.
    void tempsRestant_data() {
        QTest::addColumn<int>("reste");
        QTest::addColumn<QString>("texte");
        QTest::newRow("30 s") << 30 << "dans 1 minute";
        QTest::newRow("89 s") << 89 << "dans 1 minute";
        QTest::newRow("90 s") << 90 << "dans 2 minutes";
        QTest::newRow("14 min 31 s") << 871 << "dans 15 minutes";
        QTest::newRow("1 h 2 min") << 3720 << "dans 1 heure 2 minutes";
    }
    void tempsRestant() {
        QFETCH(int, reste);
        QFETCH(QString, texte);
        m_veille->programmerVeille(std::nullopt, 7200);
        // Starts from two hours and consumes all but the wanted rest: for 871 s the clock advances
        // by 6329 s.
        m_minuteries->avancer(7200 - reste);
        QCOMPARE(m_veille->tempsRestant(), texte);
    }

    // The list preselects 30 minutes when off; a typed time equal to now means tomorrow.
    void heureTapee() {
        regler(paris(2026, 5, 4, 22, 30));
        // Scripted answers are used in the order the dialogs ask: first the list entry that leads
        // to a typed time, then the page with the text typed in it.
        Dialogues::courant().repondre({7, QVariant::fromValue(ResultatPage{0, {QStringLiteral("22 h 30")}, {}})});
        m_veille->menuVeille();
        QCOMPARE(annonces().derniere(), QStringLiteral("La radio s’arrêtera à 22\u00a0h\u00a030."));
        // The typed time is not strictly later than now, so it moves on a whole day instead of
        // stopping the radio at once.
        QCOMPARE(m_veille->fin()->toUTC(), paris(2026, 5, 5, 22, 30).toUTC());
        // An empty answer closes the menu without a choice; it is opened again only to read the
        // remaining time in its title.
        Dialogues::courant().repondre({QVariant()});
        m_veille->menuVeille();
        QCOMPARE(Dialogues::courant().questions().last().titre,
                 QStringLiteral("Mise en veille (actuellement dans 24 heures)"));
    }

    // Next rings: weekdays skip the weekend; clock changes give the first existing instant.
    void prochaineSonnerie_data() {
        QTest::addColumn<QDateTime>("maintenant");
        QTest::addColumn<int>("heure");
        QTest::addColumn<int>("minute");
        // 0 rings once, 1 every day, 2 from Monday to Friday.
        QTest::addColumn<int>("repetition");
        QTest::addColumn<QDateTime>("attendu");
        // Around a clock change a Paris time may not exist or may occur twice, so these expected
        // instants are given in UTC, where each is unique.
        const auto utc = [](int mois, int jour, int h, int m) {
            return QDateTime(QDate(2026, mois, jour), QTime(h, m), QTimeZone::utc());
        };
        // At 8:00 on Friday the 7:00 ring has passed. Weekdays only, the next is Monday 11 May;
        // the row below, every day, gives Saturday 9 May.
        QTest::newRow("vendredi 8 h, semaine") << paris(2026, 5, 8, 8, 0) << 7 << 0 << 2 << paris(2026, 5, 11, 7, 0);
        QTest::newRow("vendredi 8 h, tous les jours")
            << paris(2026, 5, 8, 8, 0) << 7 << 0 << 1 << paris(2026, 5, 9, 7, 0);
        // On 29 March 2026 Paris jumps from 2:00 to 3:00, so 2:30 does not exist. The alarm rings
        // at the jump itself, 1:00 UTC, which is 3:00 local time.
        QTest::newRow("29 mars") << paris(2026, 3, 28, 12, 0) << 2 << 30 << 1 << utc(3, 29, 1, 0);
        // On 25 October 2026 2:30 occurs twice. The first, still in summer time, is 0:30 UTC; the
        // second would be 1:30 UTC.
        QTest::newRow("25 octobre") << paris(2026, 10, 24, 12, 0) << 2 << 30 << 0 << utc(10, 25, 0, 30);
    }
    void prochaineSonnerie() {
        QFETCH(QDateTime, maintenant);
        QFETCH(int, heure);
        QFETCH(int, minute);
        QFETCH(int, repetition);
        QFETCH(QDateTime, attendu);
        regler(maintenant);
        m_reveil->ecrireReglage(ReglageReveil{heure, minute, m_station, repetition});
        QCOMPARE(m_reveil->prochaineSonnerie(maintenant)->toUTC(), attendu.toUTC());
        // The computer is held awake as soon as the alarm is set, even when the ring is days away,
        // since a sleeping computer could not ring.
        QVERIFY(MaintienEveil::partage().tenu());
    }

    // A one-time alarm: muted preparation with the volume raised, the ring without any radio
    // window, the setting used up and the computer allowed to sleep again; Ctrl-B then toggles
    // the alarm's station.
    void sonnerieUnique() {
        Dossiers::reglages()->setValue(QStringLiteral("radio.volume"), 0.3f);
        regler(paris(2026, 5, 4, 7, 0));
        // A sleep timer still running would stop the radio at 8:00, after the alarm; the check on
        // fin() below shows that it is gone by the time of the preparation.
        m_veille->programmerVeille(std::nullopt, 3600);
        m_reveil->ecrireReglage(ReglageReveil{7, 1, m_station, 0});
        QVERIFY(MaintienEveil::partage().tenu());
        // Ten seconds before the ring the stream is already open but mute: the stored volume has
        // gone from 0.3 to 0.5, while the stream itself stays at 0 until 7:01.
        m_minuteries->avancerJusqua(paris(2026, 5, 4, 7, 0, 50));
        QCOMPARE(m_lecteur->enCours()->id, QStringLiteral("a"));
        QCOMPARE(LecteurRadio::volumeRadio(), 0.5f);
        QCOMPARE(LecteurFluxFactice::dernier->volume(), 0.0);
        QVERIFY(!m_veille->fin());
        m_minuteries->avancerJusqua(paris(2026, 5, 4, 7, 1));
        QCOMPARE(LecteurFluxFactice::dernier->volume(), 0.5);
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Réveil : il est 7\u00a0h\u00a001. Radio a. Contrôle P pour arrêter."));
        QVERIFY(!Dossiers::reglages()->contains(QStringLiteral("radio.reveil")));
        QVERIFY(!MaintienEveil::partage().tenu());
        QCOMPARE(m_reveil->etatReveil(), QStringLiteral("Réveil : désactivé"));
        // Goes past the 20 s after which the fallback chime would start; the station is playing,
        // so no sound is expected.
        m_minuteries->avancer(30);
        QVERIFY(m_sons->joues.isEmpty());

        Application app;
        // Built straight on the player, with no radio window: the favourite command has to find
        // the current station through these two accessors alone.
        FavorisEnCours favoris(*m_lecteur);
        app.accesLecteurRadio = [this](bool) -> ContratLecteurRadio* { return m_lecteur.get(); };
        app.accesFavorisRadio = [&favoris]() -> ContratFavorisRadio* { return &favoris; };
        app.radioFavori();
        QVERIFY(FavorisRadio::estFavori(QStringLiteral("a")));
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio a ajoutée aux favoris."));
    }

    // No station 20 s after the ring: the chime every 2 s, 30 at most; Ctrl-P silences it, a
    // second Ctrl-P stops the radio.
    void sonnerieDeSecours() {
        regler(paris(2026, 5, 4, 7, 0));
        m_reveil->ecrireReglage(ReglageReveil{7, 1, m_station, 1});
        m_minuteries->avancerJusqua(paris(2026, 5, 4, 7, 0, 55));
        // A failure during the preparation must not cancel the alarm: the station is tried afresh
        // at the ring, and only a second failure leads to the chime.
        LecteurFluxFactice::dernier->echouer(); // the prepared stream fails
        m_minuteries->avancerJusqua(paris(2026, 5, 4, 7, 1));
        QCOMPARE(m_lecteur->enCours()->id, QStringLiteral("a")); // started again at the ring
        LecteurFluxFactice::dernier->echouer();
        m_minuteries->avancer(20);
        QCOMPARE(m_sons->joues, QStringList{"Glass"});
        // The first chime comes 20 s after the ring and the 29 others take 58 s. Waiting 120 s
        // goes well beyond that, so a count of 30 shows that the chime stopped by itself.
        m_minuteries->avancer(120);
        QCOMPARE(m_sons->joues.size(), 30);
        QVERIFY(!m_reveil->sonnerieActive());
        QVERIFY(m_reveil->arme()); // every day: armed again for tomorrow

        m_sons->joues.clear();
        // Lets the next day's ring come through the timers, without setting the alarm again.
        m_minuteries->avancerJusqua(paris(2026, 5, 5, 7, 1));
        LecteurFluxFactice::dernier->echouer();
        // 24 s after the ring the chimes of seconds 20, 22 and 24 have sounded, which makes 3.
        m_minuteries->avancer(24);
        QCOMPARE(m_sons->joues.size(), 3);
        Application app;
        app.accesReveilRadio = [this](bool) -> ContratReveilRadio* { return m_reveil.get(); };
        app.accesLecteurRadio = [this](bool) -> ContratLecteurRadio* { return m_lecteur.get(); };
        app.radioArreter();
        QCOMPARE(annonces().derniere(), QStringLiteral("Sonnerie arrêtée."));
        // Five more chimes would fall in these 10 s if the first Ctrl-P had not ended them.
        m_minuteries->avancer(10);
        QCOMPARE(m_sons->joues.size(), 3);
        // Starts the station again so that the second Ctrl-P finds no chime to silence but a radio
        // to stop.
        m_lecteur->lire(m_station);
        app.radioArreter();
        QCOMPARE(annonces().derniere(), QStringLiteral("Radio arrêtée : Radio a."));
    }

    // Setting an alarm: candidates are the playing station, the chosen one, then favourites, once each.
    void programmation() {
        // With nothing playing, no station passed in and no favourites, there is no candidate, and
        // the dialog says so instead of asking for a time.
        Dialogues::courant().repondre({QVariant()});
        m_reveil->menuReveil(std::nullopt);
        QCOMPARE(Dialogues::courant().questions().last().titre, QStringLiteral("Aucune radio pour le réveil"));

        FavorisRadio::basculerFavori(StationRadio{"f", "Favorite", "http://flux.test/f", {}, {}});
        // The same station is both a favourite and the one playing, so it would appear twice if
        // candidates were not merged by station.
        FavorisRadio::basculerFavori(m_station);
        m_lecteur->lire(m_station);
        // Answers in order: the second candidate, "Choisie"; the typed time, here with a colon
        // where another test writes "22 h 30"; then repetition 2, Monday to Friday.
        Dialogues::courant().repondre({1, QVariant::fromValue(ResultatPage{0, {QStringLiteral("6:45")}, {}}), 2});
        m_reveil->menuReveil(StationRadio{"c", "Choisie", "http://flux.test/c", {}, {}});
        // Index 0 is the refusal shown by the first menuReveil() call, so the station list of the
        // second call is at index 1.
        QCOMPARE(Dialogues::courant().questions().at(1).choix, (QStringList{"Radio a", "Choisie", "Favorite"}));
        QCOMPARE(annonces().derniere(),
                 QStringLiteral("Réveil à 6\u00a0h\u00a045, Choisie, du lundi au vendredi. corvelune doit rester "
                                "ouvert ; l’ordinateur ne se mettra pas en veille."));
        QCOMPARE(ReveilRadio::reglage()->station.id, QStringLiteral("c"));
    }
};

CORVELUNE_TEST_MAIN(TestVeilleReveil)
#include "tst_veilleReveil.moc"

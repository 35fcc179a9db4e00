// The TV translator over a fake engine: batches of 10 with their progress, texts sent once,
// failures (kept first batch, one retry with a window, then nothing this run), French and
// English without translation; and the real Apertium engine when it is installed.
#include "support/EnvironnementTest.h"
#include "support/TraducteurFactice.h"

#include "platform/Dossiers.h"
#include "platform/TraducteurApertium.h"
#include "tv/TraducteurTV.h"

#include <QSettings>

namespace {
// The numbered titles are all distinct, so n of them fill batches of 10 predictably: 25 give 10,
// 10 and 5. Another prefix yields texts the translator has not met.
QStringList textes(int n, const QString& prefixe = QStringLiteral("Titre ")) {
    QStringList liste;
    for (int i = 0; i < n; ++i)
        liste.append(prefixe + QString::number(i));
    return liste;
}

// `fins` is a count and not a flag, so a completion reported twice fails a comparison with 1.
struct Appel {
    QList<int> progression;
    int fins = 0;
};
} // namespace

class TestTraducteurTV : public QObject {
    Q_OBJECT

    TraducteurFactice* m_moteur = nullptr;

    // Runs one request and returns what its callbacks reported. They write into the local `appel`
    // by reference, so the engine must answer within the 20 ms of event loop below; tests that
    // hold the answer back or use the real engine call traduireTextes themselves.
    Appel traduire(const QStringList& liste, bool avecFenetre = true) {
        Appel appel;
        TraducteurTV::partage().traduireTextes(
            liste, avecFenetre, [&appel](int p) { appel.progression.append(p); }, [&appel] { ++appel.fins; });
        QTest::qWait(20);
        return appel;
    }

private slots:
    void init() {
        auto moteur = std::make_unique<TraducteurFactice>();
        // Ownership moves to `installer` on the next line; the raw pointer is kept so that tests
        // can steer the fake engine and read the batches it got.
        m_moteur = moteur.get();
        Traducteur::installer(std::move(moteur));
        // The translator is one shared object: without this reset, translations and the
        // unavailable state left by one test or data row would carry into the next.
        TraducteurTV::partage().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("es"));
    }

    void lotsDeDixAvecProgression() {
        TraducteurTV& t = TraducteurTV::partage();
        QVERIFY(t.actif());
        QStringList liste = textes(25);
        // The empty text and the two repeats make 28 entries, but still only 25 texts to send,
        // hence three batches with 5 texts in the last.
        liste << QString() << liste.first() << liste.at(3);
        const Appel appel = traduire(liste);
        // One report at the start, then one per batch over the 25 texts: 10/25 is 40, 20/25 is 80,
        // 25/25 is 100.
        QCOMPARE(appel.progression, (QList<int>{0, 40, 80, 100}));
        QCOMPARE(appel.fins, 1);
        QCOMPARE(m_moteur->lots.size(), 3);
        QCOMPARE(m_moteur->lots.at(2).size(), 5);
        QCOMPARE(t.traduction(QStringLiteral("Titre 7")), QStringLiteral("[es] Titre 7"));
        QVERIFY(!t.enCours(QStringLiteral("Titre 7")));
        // Everything known: the completion at once, no progress, nothing sent.
        Appel deuxieme;
        // Called directly and not through `traduire`, which runs the event loop: the completion
        // must already have come when this call returns.
        t.traduireTextes(
            liste, true, [&](int p) { deuxieme.progression.append(p); }, [&] { ++deuxieme.fins; });
        QCOMPARE(deuxieme.fins, 1);
        QVERIFY(deuxieme.progression.isEmpty());
        QCOMPARE(m_moteur->lots.size(), 3);
    }

    void textesEnCoursPasRedemandes() {
        // The fake engine now holds its answer until repondre(), which keeps the first batch
        // pending while the second call is made.
        m_moteur->manuel = true;
        int fins = 0;
        TraducteurTV::partage().traduireTextes(textes(3), true, {}, [&] { ++fins; });
        QVERIFY(TraducteurTV::partage().enCours(QStringLiteral("Titre 1")));
        // A second call for the same texts does not wait for them.
        TraducteurTV::partage().traduireTextes(textes(3), true, {}, [&] { ++fins; });
        // This single completion belongs to the second call; the first one still waits for its
        // batch and completes on repondre().
        QCOMPARE(fins, 1);
        m_moteur->repondre();
        QCOMPARE(fins, 2);
        QCOMPARE(m_moteur->lots.size(), 1);
    }

    // The numbers in `enEchec` count the batches sent from 0, and the count runs on through the
    // retry. The 25 texts make batches of 10, 10 and 5, and a failure stops the pass, so later
    // batches of that pass are not sent.
    void echecs_data() {
        QTest::addColumn<QList<int>>("enEchec");
        QTest::addColumn<bool>("avecFenetre");
        QTest::addColumn<int>("lotsEnvoyes");
        QTest::addColumn<bool>("indisponible");
        QTest::addColumn<int>("traduits");
        // Second batch fails, with a window: retried once (3 batches, the retry's second batch
        // passes), everything translated.
        QTest::newRow("second lot, reprise réussie") << QList<int>{1} << true << 5 << false << 25;
        // Batch 0 passes and batch 1 fails; the retry starts over with batches 2, 3 and 4. Batch 4
        // holds the last 5 texts and fails too, so 20 stay translated and the engine counts as
        // unavailable.
        QTest::newRow("second lot, reprise ratée") << QList<int>{1, 4} << true << 5 << true << 20;
        QTest::newRow("premier lot sans fenêtre") << QList<int>{0} << false << 1 << true << 0;
        // Without a window there is no retry: the third batch is never sent, and the 10 texts of
        // the first are kept.
        QTest::newRow("second lot sans fenêtre") << QList<int>{1} << false << 2 << true << 10;
    }
    void echecs() {
        QFETCH(QList<int>, enEchec);
        QFETCH(bool, avecFenetre);
        QFETCH(int, lotsEnvoyes);
        QFETCH(bool, indisponible);
        QFETCH(int, traduits);
        m_moteur->lotsEnEchec = QSet<int>(enEchec.begin(), enEchec.end());
        const QStringList liste = textes(25);
        const Appel appel = traduire(liste, avecFenetre);
        QCOMPARE(appel.fins, 1);
        QCOMPARE(m_moteur->lots.size(), lotsEnvoyes);
        QCOMPARE(TraducteurTV::partage().indisponible(), indisponible);
        int n = 0;
        for (const QString& texte : liste) {
            n += TraducteurTV::partage().estTraduit(texte);
            // Whether its batch passed, failed or was never sent, no text may remain marked as
            // pending once the completion has come.
            QVERIFY(!TraducteurTV::partage().enCours(texte));
        }
        QCOMPARE(n, traduits);
        if (indisponible) {
            // Nothing more this run: completion at once, nothing sent.
            QVERIFY(!TraducteurTV::partage().actif());
            // The new prefix matters: texts already translated would also complete at once with
            // nothing sent, and would prove nothing about the unavailable state.
            const Appel apres = traduire(textes(3, QStringLiteral("Autre ")));
            QCOMPARE(apres.fins, 1);
            QCOMPARE(m_moteur->lots.size(), lotsEnvoyes);
        }
    }

    // The text is recorded as its own translation, so a later request finds it known and sends no
    // batch.
    void garderTexteFrancais() {
        TraducteurTV& t = TraducteurTV::partage();
        t.garderTexteFrancais(QStringLiteral("Météo"));
        QVERIFY(t.estTraduit(QStringLiteral("Météo")));
        QCOMPARE(t.traduction(QStringLiteral("Météo")), QStringLiteral("Météo"));
        traduire({QStringLiteral("Météo")});
        QVERIFY(m_moteur->lots.isEmpty());
    }

    void sansTraductionEnFrancaisEtEnAnglais_data() {
        QTest::addColumn<QString>("langue");
        QTest::newRow("fr") << "fr";
        QTest::newRow("en") << "en";
        // A language other than French and English with the same outcome: the translator is
        // inactive and each text is returned as it is.
        QTest::newRow("de") << "de";
    }
    void sansTraductionEnFrancaisEtEnAnglais() {
        QFETCH(QString, langue);
        EnvironnementTest::stockerLangue(langue);
        QVERIFY(!TraducteurTV::partage().actif());
        const Appel appel = traduire(textes(5));
        QCOMPARE(appel.fins, 1);
        QVERIFY(appel.progression.isEmpty());
        QVERIFY(m_moteur->lots.isEmpty());
        QCOMPARE(TraducteurTV::partage().traduction(QStringLiteral("Titre 1")), QStringLiteral("Titre 1"));
    }

    void entreeEtSortieDApertium() {
        // One text per line whatever it holds; a count mismatch fails the batch.
        QCOMPARE(TraducteurApertium::entree({QStringLiteral("Un\nDeux\r\nTrois"), QStringLiteral("a\u0000b")}),
                 QByteArray("Un Deux Trois\nab\n"));
        // Nothing in the output names the source of a line, so the line count is the check: 2
        // lines for 2 texts give a list, 1 or 3 give nullopt.
        QCOMPARE(TraducteurApertium::sortie("Uno\nDos\n", 2), std::optional<QStringList>({"Uno", "Dos"}));
        QCOMPARE(TraducteurApertium::sortie("Uno\n", 2), std::nullopt);
        QCOMPARE(TraducteurApertium::sortie("Uno\nDos\nTres\n", 2), std::nullopt);
    }

    // Skipped where the French to Spanish pair is not installed, since the expected words come
    // from the real engine.
    void apertiumReel() {
        auto apertium = std::make_unique<TraducteurApertium>();
        if (!apertium->disponible(QStringLiteral("es")))
            QSKIP("apertium-fr-es is not installed");
        QVERIFY(!apertium->disponible(QStringLiteral("en")));
        Traducteur::installer(std::move(apertium));
        // The third text holds a line break, a part that looks like an option and shell
        // characters. It must come back as one translated text, and only its beginning is
        // compared.
        const QStringList liste{QStringLiteral("Le journal de 20 heures"), QStringLiteral("Météo"),
                                QStringLiteral("Une équipe d'enquêteurs se penche sur une affaire délicate.\n"
                                               "-- option --help ; rm -rf / $(echo)")};
        bool fini = false;
        TraducteurTV::partage().traduireTextes(liste, true, {}, [&] { fini = true; });
        // The real engine takes its own time, so the test polls the flag for up to 30 s instead of
        // the fixed short wait of `traduire`.
        QTRY_VERIFY_WITH_TIMEOUT(fini, 30000);
        QVERIFY(!TraducteurTV::partage().indisponible());
        QCOMPARE(TraducteurTV::partage().traduction(liste.at(0)), QStringLiteral("El periódico de 20 horas"));
        QVERIFY(TraducteurTV::partage().traduction(liste.at(2)).startsWith(QStringLiteral("Un equipo")));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestTraducteurTV)
#include "tst_traducteurTV.moc"

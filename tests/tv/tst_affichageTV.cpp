// What the TV window shows, without a window: TV days from 05:00 to 05:00, the evening rule,
// times and ranges in French and English, day labels, the last day, rows, type-select texts and
// the spoken progress steps.
#include "support/EnvironnementTest.h"

#include "app/Traduction.h"
#include "platform/Horloge.h"
#include "tv/AffichageTV.h"

namespace {
// The month comes last and defaults to June, so local(10, 21, 5) is 10 June 2026 at 21:05 and
// local(29, 5, 0, 3) is 29 March at 05:00. Times are local because the rules under test speak of
// the clock on the wall.
QDateTime local(int j, int h, int m, int mois = 6) {
    return QDateTime(QDate(2026, mois, j), QTime(h, m), Qt::LocalTime);
}

// Start and end go into the programme in UTC while the tests write them in local time, so each
// expected hour also checks the conversion back. The summary fills both text fields of the
// programme; without one, both stay empty.
EmissionTV emission(const QString& titre, const QDateTime& debut, std::optional<QDateTime> fin = std::nullopt,
                    std::optional<QString> resume = std::nullopt) {
    return {QStringLiteral("F2.fr"),
            debut.toUTC(),
            fin ? std::optional(fin->toUTC()) : std::nullopt,
            titre,
            resume,
            resume};
}
} // namespace

// One AffichageTV serves the whole class. guide() resets the channels, programmes, open channel
// and day, but not `traduction`, so a test that sets a translation must take it away itself.
class TestAffichageTV : public QObject {
    Q_OBJECT

    AffichageTV m_affichage;

    // Replaces the whole guide with a single channel and its programmes, then returns to the list
    // of channels on day 0, which is today by the installed clock.
    void guide(const QList<EmissionTV>& emissions, const ChaineTV& chaine = {"F2.fr", "France 2", 2}) {
        m_affichage.guide.chaines = {chaine};
        m_affichage.guide.emissions = {{chaine.identifiant, emissions}};
        m_affichage.chaineOuverte.reset();
        m_affichage.jour = 0;
    }

    QString soiree() {
        const EmissionTV* e = m_affichage.emissionDeLaSoiree(QStringLiteral("F2.fr"));
        return e ? e->titre : QString();
    }

private slots:
    // Runs before every test and every data row, so a clock or a language changed by one of them
    // does not reach the next.
    void init() {
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        installerTraductions({});
        // Wednesday 10 June 2026, 14:00 in Paris.
        Horloge::installer(std::make_unique<HorlogeManuelle>(local(10, 14, 0)));
    }

    // The cases circle 21:00. A film under way since 20:50 gives way to a programme starting at
    // 22:40, but not to one starting at 23:00, and a programme over by 20:00 does not count at
    // all.
    void regleDeLaSoiree() {
        guide({emission("Film", local(10, 20, 50), local(10, 22, 40)),
               emission("Journal", local(10, 22, 40), local(10, 23, 10))});
        QCOMPARE(soiree(), QStringLiteral("Journal"));
        QCOMPARE(m_affichage.texteLigne(0),
                 QStringLiteral("2. France 2 — de 22\u00A0h\u00A040 à 23\u00A0h\u00A010 : Journal"));
        guide({emission("Film", local(10, 20, 50), local(10, 22, 40)), emission("Nuit", local(10, 23, 0))});
        QCOMPARE(soiree(), QStringLiteral("Film"));
        QCOMPARE(m_affichage.plageHoraire(*m_affichage.emissionDeLaSoiree("F2.fr")),
                 QStringLiteral("de 20\u00A0h\u00A050 à 22\u00A0h\u00A040"));
        // A channel without a number loses the "2. " prefix, and with no programme for the evening
        // its line says so instead of staying blank.
        guide({emission("Fin tôt", local(10, 19, 0), local(10, 20, 0))}, {"F2.fr", "Chaîne sans numéro", {}});
        QCOMPARE(m_affichage.texteLigne(0), QStringLiteral("Chaîne sans numéro — programme inconnu"));
        // No end, or an end not after the start: "à".
        QCOMPARE(m_affichage.plageHoraire(emission("x", local(10, 21, 10))), QStringLiteral("à 21\u00A0h\u00A010"));
        QCOMPARE(m_affichage.plageHoraire(emission("x", local(10, 9, 0), local(10, 9, 0))),
                 QStringLiteral("à 9\u00A0h\u00A000"));
    }

    // At 02:00 on 10 June, day 0 is already the one opening at 05:00 that morning: the calendar
    // date decides, not the TV day still running. Hence "Nuit" at 04:00 is out, while "Tard" at
    // 04:59 on the 11th is in.
    void journeeDeCinqHeuresACinqHeures() {
        Horloge::installer(std::make_unique<HorlogeManuelle>(local(10, 2, 0)));
        guide({emission("Hier soir", local(9, 23, 0)), emission("Nuit", local(10, 4, 0)),
               emission("Matin", local(10, 5, 0)), emission("Soir", local(10, 21, 0)),
               emission("Tard", local(11, 4, 59)), emission("Demain", local(11, 5, 0))});
        QStringList titres;
        for (const EmissionTV* e : m_affichage.emissionsDuJour("F2.fr"))
            titres << e->titre;
        QCOMPARE(titres, QStringList({"Matin", "Soir", "Tard"}));
        // The clock goes forward on 29 March 2026: that TV day lasts 23 hours and loses nothing.
        Horloge::installer(std::make_unique<HorlogeManuelle>(local(29, 12, 0, 3)));
        // Both bounds are 05:00 on the wall clock. Adding five elapsed hours to midnight would
        // give 06:00 on this date, since 02:00 jumps to 03:00, and would lose "Premier".
        guide({emission("Avant", local(29, 4, 59, 3)), emission("Premier", local(29, 5, 0, 3)),
               emission("Dernier", local(30, 4, 59, 3)), emission("Lendemain", local(30, 5, 0, 3))});
        titres.clear();
        for (const EmissionTV* e : m_affichage.emissionsDuJour("F2.fr"))
            titres << e->titre;
        QCOMPARE(titres, QStringList({"Premier", "Dernier"}));
    }

    void dernierJour() {
        guide({});
        // guide({}) leaves the channel with an empty list; clearing the map removes the channel's
        // entry too. With no programme to go by, the last day is 5.
        m_affichage.guide.emissions.clear();
        QCOMPARE(m_affichage.dernierJour(), 5);
        // 14 June at 03:00 still belongs to the TV day begun on the 13th, three days after the
        // 10th, so the answer is 3 and not 4.
        guide({emission("a", local(10, 21, 0)), emission("b", local(14, 3, 0))});
        QCOMPARE(m_affichage.dernierJour(), 3);
        // A guide holding just yesterday's programmes gives 0, never a negative day.
        guide({emission("a", local(9, 21, 0))});
        QCOMPARE(m_affichage.dernierJour(), 0);
    }

    // "soir" and "journee" differ in the rows for day 0 alone; for later days the evening label
    // and the day label are the same text.
    void libellesEtHeures_data() {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<int>("jour");
        QTest::addColumn<QString>("soir");
        QTest::addColumn<QString>("journee");
        QTest::addColumn<QString>("heure");
        QTest::newRow("fr aujourd'hui") << "fr" << 0 << "ce soir, mercredi 10 juin"
                                        << "aujourd’hui, mercredi 10 juin"
                                        << "21\u00A0h\u00A005";
        QTest::newRow("fr demain") << "fr" << 1 << "demain, jeudi 11 juin"
                                   << "demain, jeudi 11 juin"
                                   << "21\u00A0h\u00A005";
        QTest::newRow("fr samedi") << "fr" << 3 << "samedi 13 juin"
                                   << "samedi 13 juin"
                                   << "21\u00A0h\u00A005";
        QTest::newRow("en") << "en" << 0 << "tonight, Wednesday, 10 June"
                            << "today, Wednesday, 10 June"
                            << "21:05";
    }
    void libellesEtHeures() {
        QFETCH(QString, langue);
        QFETCH(int, jour);
        QFETCH(QString, soir);
        QFETCH(QString, journee);
        QFETCH(QString, heure);
        EnvironnementTest::stockerLangue(langue);
        // The table translates the two patterns and nothing else. The weekday, the month and the
        // 21:05 form must therefore follow the stored language.
        if (langue == "en")
            installerTraductions({{"ce soir, %@", "tonight, %@"}, {"aujourd’hui, %@", "today, %@"}});
        QCOMPARE(m_affichage.libelleJourTV(jour, true), soir);
        QCOMPARE(m_affichage.libelleJourTV(jour, false), journee);
        QCOMPARE(m_affichage.formatHeure(local(10, 21, 5)), heure);
    }

    void lignesDUneJournee() {
        // The three programmes cover the ways to join title and summary: "Qui ?" already ends with
        // a mark and takes just a space, "Météo" gets a full stop, and the last has no summary to
        // add.
        guide({emission("Qui ?", local(10, 20, 0), local(10, 21, 0), QStringLiteral("Un jeu.")),
               emission("Météo", local(10, 21, 0), {}, QStringLiteral("Le temps")),
               emission("Sans résumé", local(10, 22, 0))});
        m_affichage.traduction = [](const QString& t) { return t == "Météo" ? QStringLiteral("Clima") : t; };
        // An open channel, given by its index in the list, turns the rows from channels into that
        // channel's programmes of the day.
        m_affichage.chaineOuverte = 0;
        QCOMPARE(m_affichage.lignes(),
                 QStringList({"de 20\u00A0h\u00A000 à 21\u00A0h\u00A000 : Qui ? Un jeu.",
                              "à 21\u00A0h\u00A000 : Clima. Le temps", "à 22\u00A0h\u00A000 : Sans résumé"}));
        QCOMPARE(m_affichage.titre(), QStringLiteral("2. France 2 — aujourd’hui, mercredi 10 juin"));
        QVERIFY(m_affichage.consigne().startsWith(QStringLiteral("3 programmes, ")));
        // Titles come first, then summaries, in their original wording even with a translation
        // set: "Météo" here, "Clima" in the rows. A missing summary adds no entry.
        QCOMPARE(m_affichage.textesDeLaJournee(),
                 QStringList({"Qui ?", "Météo", "Sans résumé", "Un jeu.", "Le temps"}));
        // Closing the channel brings back the evening list. Its type-select text keeps the number
        // and name and leaves the programme out.
        m_affichage.chaineOuverte.reset();
        m_affichage.traduction = nullptr;
        QCOMPARE(m_affichage.textesRecherche(), QStringList({"2. France 2"}));
        QCOMPARE(m_affichage.titre(), QStringLiteral("Programme TV — ce soir, mercredi 10 juin, à partir de 21 h"));
        QVERIFY(m_affichage.consigne().startsWith(QStringLiteral("1 chaînes, chaînes de la TNT. Entrée")));
    }

    void etapesDeProgression() {
        // Known size: 20, 40, 60, 80 and 100 % once each.
        int derniere = 0;
        QList<int> parles;
        // The caller carries `derniere` from one report to the next. The jump from 40 to 99 passes
        // both 60 and 80 yet speaks once, and 100 still speaks after it.
        for (int p : {0, 5, 19, 20, 21, 39, 40, 99, 100}) {
            const EtapeProgression e = etapePourcent(derniere, p);
            derniere = e.derniere;
            if (e.parler)
                parles << p;
        }
        QCOMPARE(parles, (QList<int>{20, 40, 99, 100}));
        // Unknown size: 2, 4, 6 and 8 megabytes, nothing after.
        derniere = 0;
        QList<qint64> mo;
        for (qint64 m = 0; m <= 12; ++m) {
            const EtapeProgression e = etapeMegaoctets(derniere, m);
            derniere = e.derniere;
            if (e.parler)
                mo << m;
        }
        QCOMPARE(mo, (QList<qint64>{2, 4, 6, 8}));
        // Translation starts at -1: its first report of 0 is silent and starts the count.
        QCOMPARE(etapePourcent(-1, 0).derniere, 0);
        QVERIFY(etapePourcent(4, 100).parler);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestAffichageTV)
#include "tst_affichageTV.moc"

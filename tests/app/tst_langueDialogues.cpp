// The first-launch language question and the language menu store the right code, restart only
// when they should, and keep this instance alive (and say so) when the new one cannot start.
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "support/EnvironnementTest.h"

// Questions are answered from a list prepared in advance, and starting a new instance or quitting
// is only counted, so the whole restart path runs without ending the test process.
class TestLangueDialogues : public QObject {
    Q_OBJECT

    int m_sorties = 0;

private slots:
    void init() {
        EnvironnementTest::courant().reinitialiser();
        // An empty table leaves the French source texts as they are, so the expected titles can be
        // written directly.
        installerTraductions({});
        m_sorties = 0;
        // Replaces the real exit with a counter. It is set to zero first because the same object
        // serves every test.
        definirQuitter([this] { ++m_sorties; });
    }

    // An answer is a position in the list: 0 French, 1 English, 2 Spanish, 3 German, 4 Italian.
    // Cancelling stores "fr" like choosing French, and neither one restarts.
    void langueInitiale_data() {
        QTest::addColumn<QString>("avant");
        QTest::addColumn<QVariant>("reponse"); // null: cancelled
        QTest::addColumn<bool>("reussite");
        QTest::addColumn<bool>("retour");
        QTest::addColumn<QString>("apres");
        QTest::addColumn<int>("instances");
        QTest::newRow("annulé: français") << "" << QVariant() << true << false << "fr" << 0;
        QTest::newRow("français choisi") << "" << QVariant(0) << true << false << "fr" << 0;
        QTest::newRow("anglais: redémarrage") << "" << QVariant(1) << true << true << "en" << 1;
        QTest::newRow("italien: redémarrage") << "" << QVariant(4) << true << true << "it" << 1;
        // A stored code that isn't one of the five languages counts as no choice, so the question
        // is asked again.
        QTest::newRow("code inconnu: redemandé") << "xx" << QVariant(3) << true << true << "de" << 1;
        // The choice is stored even when the new instance can't start. The 1 counts the attempt,
        // and the function returns false so that this instance carries on.
        QTest::newRow("redémarrage impossible") << "" << QVariant(2) << false << false << "es" << 1;
    }
    void langueInitiale() {
        QFETCH(QString, avant);
        QFETCH(QVariant, reponse);
        QFETCH(bool, reussite);
        QFETCH(bool, retour);
        QFETCH(QString, apres);
        QFETCH(int, instances);
        EnvironnementTest::stockerLangue(avant);
        EnvironnementTest::courant().espace().m_reussite = reussite;
        // The answer must be queued before the call, which asks its question right away.
        Dialogues::courant().repondre({reponse});
        QCOMPARE(choisirLangueInitiale(), retour);
        // Gives a quit posted to the event loop the chance to reach the counter before it is read.
        QCoreApplication::processEvents();
        QCOMPARE(EnvironnementTest::langueStockee(), apres);
        QCOMPARE(EnvironnementTest::courant().espace().m_instances, instances);
        // This instance quits only when another one has taken over. After a failed start it must
        // stay, so the count is 0.
        QCOMPARE(m_sorties, retour ? 1 : 0);

        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions.first().genre, QStringLiteral("choisir"));
        QCOMPARE(questions.first().titre, QStringLiteral("Choose your language"));
        QCOMPARE(questions.first().choix, (QStringList{"French (Français)", "English", "Spanish (Español)",
                                                       "German (Deutsch)", "Italian (Italiano)"}));
        const QString echec =
            QStringLiteral("corvelune n’a pas pu redémarrer. La nouvelle langue sera utilisée au prochain lancement.");
        if (!reussite) {
            // This instance stays: the user hears why and sees it.
            QCOMPARE(questions.size(), 2);
            QCOMPARE(questions.last().genre, QStringLiteral("informer"));
            QCOMPARE(questions.last().titre, QStringLiteral("Redémarrage impossible"));
            QCOMPARE(questions.last().texte, echec);
            // The message is both shown and announced, so a user who relies on speech hears it as
            // well.
            QVERIFY(EnvironnementTest::courant().annonces().annonces().contains(echec));
        } else {
            QCOMPARE(questions.size(), 1);
        }
    }

    // No answer is queued, since a valid stored code must return false without asking anything.
    void langueDejaChoisieNeDemandeRien() {
        EnvironnementTest::stockerLangue(QStringLiteral("de"));
        QVERIFY(!choisirLangueInitiale());
        QVERIFY(Dialogues::courant().questions().isEmpty());
        QCOMPARE(EnvironnementTest::langueStockee(), QStringLiteral("de"));
    }

    // The first answer picks in the list and the second answers the restart alert, where 0 is
    // "Redémarrer" and 1 is "Annuler". So {3, 0} picks German and restarts, while {3, 1} leaves
    // "en" stored.
    void changerLangue_data() {
        QTest::addColumn<QVariantList>("reponses");
        QTest::addColumn<QString>("apres");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("instances");
        QTest::newRow("liste annulée") << QVariantList{QVariant()} << "en" << 1 << 0;
        // Position 1 is English, already in use, so no alert follows and a single question is
        // counted.
        QTest::newRow("même langue") << QVariantList{1} << "en" << 1 << 0;
        QTest::newRow("alerte annulée") << QVariantList{3, 1} << "en" << 2 << 0;
        QTest::newRow("alerte fermée par Échap") << QVariantList{3, QVariant()} << "en" << 2 << 0;
        QTest::newRow("Redémarrer") << QVariantList{3, 0} << "de" << 2 << 1;
    }
    void changerLangue() {
        QFETCH(QVariantList, reponses);
        QFETCH(QString, apres);
        QFETCH(int, questions);
        QFETCH(int, instances);
        // Starting from English is what puts the tick after "English" in the list checked below.
        EnvironnementTest::stockerLangue(QStringLiteral("en"));
        Dialogues::courant().repondre(reponses);
        ::changerLangue();
        QCoreApplication::processEvents();
        QCOMPARE(EnvironnementTest::langueStockee(), apres);
        QCOMPARE(EnvironnementTest::courant().espace().m_instances, instances);
        // Each successful start is matched by one exit, so the two counts are equal in every row.
        QCOMPARE(m_sorties, instances);
        const auto& posees = Dialogues::courant().questions();
        QCOMPARE(posees.size(), questions);
        QCOMPARE(posees.first().titre, QStringLiteral("Langue de corvelune"));
        QCOMPARE(posees.first().choix, (QStringList{"Français", "English ✓", "Español", "Deutsch", "Italiano"}));
        // The alert appears only once a different language has been picked.
        if (questions == 2) {
            QCOMPARE(posees.last().genre, QStringLiteral("alerte"));
            QCOMPARE(posees.last().titre, QStringLiteral("corvelune va redémarrer"));
            QCOMPARE(posees.last().choix, (QStringList{"Redémarrer", "Annuler"}));
        }
    }
};

// No widget is created in these tests, so they run without a graphical application.
CORVELUNE_TEST_GUILESS_MAIN(TestLangueDialogues)
#include "tst_langueDialogues.moc"

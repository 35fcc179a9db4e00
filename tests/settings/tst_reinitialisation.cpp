// The preferences reset: its checklist under Space, Return, Tab and Escape, and the erasure of exactly the groups
// confirmed.
#include "app/widgets/KeyTableView.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/LecteurEcran.h"
#include "settings/Coffre.h"
#include "settings/RegistreReinitialisation.h"
#include "settings/Reglages.h"
#include "settings/ReinitialisationPreferences.h"
#include "settings/ui/ChoixReinitialisation.h"
#include "support/AuditAccessibilite.h"
#include "support/BancReglages.h"
#include "support/EnregistreurAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/PiloteDialogues.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>

namespace {} // namespace

// Tests the preferences reset in two halves. The checklist dialogue is run for real: a callback
// queued on a pilot presses keys while executer() waits, and the test then checks the returned
// choice, the announcements and the accessible state. The reset itself runs without that dialogue,
// because reinitialisation() replaces the checklist with a fixed choice and scripted answers stand
// in for the confirmation and password questions. Those tests compare the settings file, the
// stored keys, the status messages and the welcome calls before and after. Answers have to be
// scripted before executer() is called, and init() resets the shared state before each test.
class TestReinitialisation : public QObject, protected BancReglages {
    Q_OBJECT

    AnnonceurEnregistreur& annonces() { return EnvironnementTest::courant().annonces(); }
    static QList<Dialogues::Question> questions() { return Dialogues::courant().questions(); }

    // Records the welcome hooks in the order they are called, so a test can check the sequence as
    // well as the fact that they ran.
    QStringList m_accueil;

    // Builds a reset whose checklist answers at once with the given choice; std::nullopt stands
    // for a checklist that was cancelled. The choice is captured by value because the lambda lives
    // on in the returned object after this function's parameter is gone. The two welcome hooks
    // only write to m_accueil.
    ReinitialisationPreferences reinitialisation(std::optional<QList<PreferenceCorvelune>> choix) {
        ReinitialisationPreferences reset(contexte(), false);
        reset.choisir = [choix](const QList<PreferenceCorvelune>&) { return choix; };
        reset.ouvrirAccueil = [this] { m_accueil << QStringLiteral("ouvrir"); };
        reset.afficherAccueil = [this] { m_accueil << QStringLiteral("afficher"); };
        return reset;
    }

private slots:
    // Runs once, before any test hashes a password. The cost of PBKDF2 grows with its iteration
    // count, so this figure sets how long each hacherNouveauMotDePasse() call takes.
    void initTestCase() { definirIterationsPbkdf2(1000); }

    // Qt Test calls this before each test function and again before each data row. One test object
    // serves the whole run, so without the clear m_accueil would carry entries from one test into
    // the next.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        repartirSansFichier();
        m_accueil.clear();
    }

    void lignes() {
        // The list holds two rows besides the preferences: the "tick all" action first and the
        // validating row last. Eleven rows therefore mean nine preferences, the same 9 that the
        // last row shows in listeAuClavier() once everything is ticked.
        QCOMPARE(ChoixReinitialisation(preferencesDisponibles(false)).table()->nombreLignes(), 11);
        ChoixReinitialisation choix(preferencesDisponibles(true));
        QCOMPARE(choix.table()->nombreLignes(), 12);
        QCOMPARE(choix.table()->lignes().at(3), QStringLiteral("Mes contacts (l’annuaire sera vidé), non coché"));
        // The selection starts on the first preference, not on row 0, so a Space pressed on
        // opening ticks one group and not all of them.
        QCOMPARE(choix.table()->ligneSelectionnee(), 1);
    }

    void listeAuClavier() {
        ChoixReinitialisation choix(preferencesDisponibles(false));
        PiloteDialogues pilote;
        QStringList lignesVues;
        // What the screen reader gets of a row: (checkable, checked).
        const auto etat = [&](int ligne) {
            const QAccessible::State s =
                QAccessible::queryAccessibleInterface(choix.table())->tableInterface()->cellAt(ligne, 0)->state();
            return std::pair<bool, bool>(s.checkable, s.checked);
        };
        // The callback runs while executer() below is waiting, so the locals it captures by
        // reference are still alive. A failing QVERIFY or QCOMPARE in here returns from the lambda
        // alone, and the test body carries on after executer().
        pilote.apres([&](QWidget* d) {
            QVERIFY(QApplication::focusWidget() == choix.table());
            const QStringList problemes = AuditAccessibilite::auditer(d, choix.table());
            QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
            QCOMPARE(etat(1), std::pair(true, false));
            // Each Space tells the screen reader that row's new state, as it does for a checkbox.
            const qsizetype debut = EnregistreurAccessibilite::taille();
            PiloteDialogues::touche(d, Qt::Key_Space); // row 1
            QCOMPARE(annonces().derniere(), QStringLiteral("Coché"));
            QCOMPARE(etat(1), std::pair(true, true));
            PiloteDialogues::touche(d, Qt::Key_Space);
            QCOMPARE(annonces().derniere(), QStringLiteral("Non coché"));
            QCOMPARE(etat(1), std::pair(true, false));
            QStringList changements;
            // Keeps only the state changes of row 1 since the mark taken before the first Space;
            // events from other objects or rows would blur the expected pair.
            for (const EvenementAccessible& e : EnregistreurAccessibilite::depuis(debut))
                if (e.type == QAccessible::StateChanged && e.objet == choix.table() && e.enfant == 1)
                    changements << e.texte;
            QCOMPARE(changements, (QStringList{"checked", "not checked"}));
            QCOMPARE(etat(0).first, false);         // "Tout cocher" is an action, not a box
            PiloteDialogues::touche(d, Qt::Key_Up); // row 0: everything
            PiloteDialogues::touche(d, Qt::Key_Space);
            QCOMPARE(annonces().derniere(), QStringLiteral("Tout est coché"));
            // Both labels depend on the ticks, so they are read now, while everything is ticked,
            // and again after the next key has unticked it all. They are compared once the
            // dialogue has closed.
            lignesVues << choix.table()->lignes().first() << choix.table()->lignes().last();
            PiloteDialogues::touche(d, Qt::Key_Return); // Return toggles too
            QCOMPARE(annonces().derniere(), QStringLiteral("Tout est décoché"));
            lignesVues << choix.table()->lignes().first() << choix.table()->lignes().last();
            PiloteDialogues::touche(d, Qt::Key_End);
            PiloteDialogues::touche(d, Qt::Key_Return); // nothing ticked: stays open
            QCOMPARE(annonces().derniere(),
                     QStringLiteral("Aucun élément coché. Cochez d’abord ce que vous voulez réinitialiser, avec "
                                    "Espace."));
            QVERIFY(d->isVisible());
            PiloteDialogues::touche(d, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), choix.boutonReinitialiser());
            QCOMPARE(annonces().derniere(), QStringLiteral("Bouton Réinitialiser les éléments cochés. Aucun élément "
                                                           "coché pour l’instant."));
            PiloteDialogues::touche(d, Qt::Key_Return); // the button with nothing ticked: back to the list
            QCOMPARE(QApplication::focusWidget(), choix.table());
            PiloteDialogues::touche(d, Qt::Key_Escape);
        });
        // Escape gives std::nullopt, which keeps a cancelled checklist distinct from a list of
        // choices. An empty selection does not get through either: validating with nothing ticked
        // left the dialogue open above.
        QCOMPARE(choix.executer(), std::nullopt);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(lignesVues, (QStringList{"Tout décocher", "Réinitialiser les éléments cochés (9)", "Tout cocher",
                                          "Réinitialiser les éléments cochés (aucun pour l’instant)"}));
        QVERIFY(annonces().annonces().first().startsWith(QStringLiteral("Réinitialiser les préférences. Espace ou "
                                                                        "Entrée coche une ligne.")));
    }

    // With a screen reader, the dialog and the row the list starts on are read first; the
    // instruction follows them, and a key cuts it, or drops it when it has not begun.
    void consigneApresLaLigne_data() {
        QTest::addColumn<bool>("toucheAvant");
        QTest::newRow("touche pendant la consigne") << false;
        QTest::newRow("touche avant la consigne") << true;
    }
    void consigneApresLaLigne() {
        QFETCH(bool, toucheAvant);
        LecteurEcran::simuler(true);
        const QString consigne = QStringLiteral(
            "Réinitialiser les préférences. Espace ou Entrée coche une ligne. Pour valider : la dernière ligne de la "
            "liste, ou le bouton Réinitialiser les éléments cochés, avec Tabulation.");
        ChoixReinitialisation choix(preferencesDisponibles(false));
        // The mark is taken after construction, so only rows named from the opening onwards are
        // counted.
        const qsizetype debut = EnregistreurAccessibilite::taille();
        PiloteDialogues pilote;
        QStringList lignesAvantConsigne;
        QStringList ditAvantConsigne;
        pilote.apres([&](QWidget* d) {
            lignesAvantConsigne = EnregistreurAccessibilite::lignesNommees(choix.table(), debut);
            ditAvantConsigne = annonces().annonces();
            // In the first data row the key must land during the instruction, so the test waits
            // for it to be announced. In the second the key is sent straight away, before the
            // instruction has begun.
            if (!toucheAvant)
                QTRY_COMPARE(annonces().annonces(), QStringList{consigne});
            PiloteDialogues::touche(d, Qt::Key_Down);
            // Leaves time for a postponed instruction to come out. Without this wait, the empty
            // list of heard announcements could merely mean that the dialogue closed too early.
            QTest::qWait(2500);
            PiloteDialogues::touche(d, Qt::Key_Escape);
        });
        QCOMPARE(choix.executer(), std::nullopt);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(lignesAvantConsigne, QStringList{"Mot de passe et clé de récupération (la question mot de passe ou "
                                                  "non sera reposée au prochain lancement), non coché"});
        QCOMPARE(ditAvantConsigne, QStringList());
        QCOMPARE(annonces().entendues(), QStringList());
        // An instruction counts as cut only if it had begun: one entry when the key came during
        // it, none when the key came first. In neither case is it heard to the end.
        QCOMPARE(annonces().coupees(), toucheAvant ? QStringList() : QStringList{consigne});
    }

    // Whatever the order of ticking, the result follows the list; the last row or the button validates.
    void validation_data() {
        QTest::addColumn<bool>("parBouton");
        QTest::newRow("dernière ligne") << false;
        QTest::newRow("bouton") << true;
    }
    // Ticks in reverse order on purpose. With eleven rows, End goes to row 10 and Up to row 9, the
    // full screen preference; Home and Down then reach row 1, the password. The result must still
    // list the password first.
    void validation() {
        QFETCH(bool, parBouton);
        ChoixReinitialisation choix(preferencesDisponibles(false));
        PiloteDialogues pilote;
        pilote.apres([&](QWidget* d) {
            PiloteDialogues::touche(d, Qt::Key_End);
            PiloteDialogues::touche(d, Qt::Key_Up); // "Plein écran"
            PiloteDialogues::touche(d, Qt::Key_Space);
            PiloteDialogues::touche(d, Qt::Key_Home);
            PiloteDialogues::touche(d, Qt::Key_Down); // the password
            PiloteDialogues::touche(d, Qt::Key_Space);
            if (parBouton) {
                PiloteDialogues::touche(d, Qt::Key_Tab);
                QCOMPARE(annonces().derniere(),
                         QStringLiteral("Bouton Réinitialiser les éléments cochés : 2. Espace pour valider."));
                PiloteDialogues::touche(d, Qt::Key_Space);
            } else {
                PiloteDialogues::touche(d, Qt::Key_End);
                PiloteDialogues::touche(d, Qt::Key_Space);
            }
        });
        const auto resultat = choix.executer();
        VERIFIER_PILOTE(pilote);
        QCOMPARE(resultat,
                 (QList<PreferenceCorvelune>{PreferenceCorvelune::motDePasse, PreferenceCorvelune::pleinEcran}));
        QVERIFY(!choix.isVisible());
    }

    // Closing the window counts as cancelling even with a row ticked: the Space ticks row 1, and
    // that choice is discarded.
    void fermetureAnnule() {
        ChoixReinitialisation choix(preferencesDisponibles(false));
        PiloteDialogues pilote;
        pilote.apres([&](QWidget* d) {
            PiloteDialogues::touche(d, Qt::Key_Space);
            d->close();
        });
        QCOMPARE(choix.executer(), std::nullopt);
    }

    // Groups outside the settings file: keys and hooks only, no password, no settings file written.
    void groupesHorsFichier() {
        Configuration config;
        // A password is set so that the absence of a password question later on comes from the
        // groups chosen, not from there being no password to ask for.
        QVERIFY(hacherNouveauMotDePasse(config, QStringLiteral("secret")));
        config.sites = {{"Reste", "https://reste.fr"}};
        QVERIFY(m_reglages->sauvegarderConfiguration(config));
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());
        {
            auto reglages = Dossiers::reglages();
            reglages->setValue(QStringLiteral("calculatrice.mode"), 1);
            reglages->setValue(QStringLiteral("calculatrice.angle"), 1);
            reglages->setValue(QStringLiteral("radio.volume"), 40);
            // The control value: it belongs to neither chosen group and must outlive the reset,
            // while the three keys above it must go.
            reglages->setValue(QStringLiteral("video.format"), QStringLiteral("mp3"));
        }
        QStringList crochets;
        // Two hooks are registered but only the calculator is among the chosen groups, so the
        // downloader's hook must stay silent.
        RegistreReinitialisation::enregistrer(PreferenceCorvelune::calculatrice, [&] { crochets << "calculatrice"; });
        RegistreReinitialisation::enregistrer(PreferenceCorvelune::telechargeur, [&] { crochets << "telechargeur"; });

        Dialogues::courant().repondre({true});
        reinitialisation(QList<PreferenceCorvelune>{PreferenceCorvelune::calculatrice, PreferenceCorvelune::radio})
            .executer();
        // The hooks hold a reference to the local list, so they must leave the registry before
        // this function returns. Doing it ahead of the comparisons matters, since a failing
        // QCOMPARE returns at once.
        RegistreReinitialisation::retirer(PreferenceCorvelune::calculatrice);
        RegistreReinitialisation::retirer(PreferenceCorvelune::telechargeur);

        QCOMPARE(questions().first().titre, QStringLiteral("Réinitialiser 2 préférence(s) ?"));
        QCOMPARE(questions().first().texte,
                 QStringLiteral("• Calculatrice : mode classique ou scientifique, degrés ou radians\n• Radio : volume "
                                "et listes de radios enregistrées\n\nC’est sans retour."));
        QCOMPARE(questions().size(), 2); // confirmation and report: no password
        QCOMPARE(crochets, QStringList{"calculatrice"});
        auto reglages = Dossiers::reglages();
        QVERIFY(!reglages->contains(QStringLiteral("calculatrice.mode")));
        QVERIFY(!reglages->contains(QStringLiteral("calculatrice.angle")));
        QVERIFY(!reglages->contains(QStringLiteral("radio.volume")));
        QVERIFY(reglages->contains(QStringLiteral("video.format")));
        QCOMPARE(lireFichier(m_reglages->cheminFichier()), avant);
        QCOMPARE(m_accueil, (QStringList{"ouvrir", "afficher"}));
        QCOMPARE(m_statuts, QStringList{"Préférences réinitialisées."});
        QCOMPARE(questions().last().titre, QStringLiteral("Préférences réinitialisées"));
        QCOMPARE(questions().last().texte, QStringLiteral("2 préférence(s) remise(s) à zéro."));
    }

    void motDePasseEtSites() {
        Configuration config;
        QVERIFY(hacherNouveauMotDePasse(config, QStringLiteral("secret")));
        config.sites = {{"Parti", "https://parti.fr"}};
        QVERIFY(m_reglages->sauvegarderConfiguration(config));
        // Gives the password held in memory a value, so that the check further down proves the
        // reset clears it.
        m_reglages->lastPassword = QStringLiteral("secret");

        // Answers are used in order: true accepts the confirmation, then the page result supplies
        // "secret" to the password question.
        Dialogues::courant().repondre({true, QVariant::fromValue(ResultatPage{0, {"secret"}, {}})});
        reinitialisation(QList<PreferenceCorvelune>{PreferenceCorvelune::motDePasse, PreferenceCorvelune::mesSites})
            .executer();
        QCOMPARE(questions().at(1).titre, QStringLiteral("Confirmez votre mot de passe"));
        // Reads the file again instead of looking at the configuration in memory, which proves
        // that the erasure was saved.
        const auto surDisque = lireConfiguration(m_reglages->cheminFichier());
        QVERIFY(surDisque);
        QVERIFY(!surDisque->motDePasseDefini());
        QVERIFY(surDisque->sites.isEmpty());
        // This flag goes with the last sentence of the report, which says the password question
        // will be asked at the next launch.
        QVERIFY(surDisque->reposer_question);
        QVERIFY(surDisque->require_password_on_startup);
        QVERIFY(!surDisque->sans_mot_de_passe);
        QCOMPARE(surDisque->scheme, std::optional<QString>(QStringLiteral("pbkdf2")));
        QVERIFY(!m_reglages->lastPassword);
        QCOMPARE(questions().last().texte,
                 QStringLiteral("2 préférence(s) remise(s) à zéro.\n\nAu prochain lancement, corvelune vous demandera "
                                "si vous voulez un mot de passe."));
    }

    void refusEtAnnulations() {
        Configuration config;
        QVERIFY(hacherNouveauMotDePasse(config, QStringLiteral("secret")));
        config.sites = {{"Gardé", "https://garde.fr"}};
        QVERIFY(m_reglages->sauvegarderConfiguration(config));
        const QByteArray avant = lireFichier(m_reglages->cheminFichier());

        // Password prompt cancelled: silent, nothing erased.
        Dialogues::courant().repondre({true, QVariant::fromValue(ResultatPage{2, {QString()}, {}})});
        reinitialisation(QList<PreferenceCorvelune>{PreferenceCorvelune::mesSites}).executer();
        QVERIFY(m_statuts.isEmpty());
        QVERIFY(m_accueil.isEmpty());

        // No answer is scripted for this run: the checklist itself is cancelled, so the reset ends
        // before any confirmation.
        reinitialisation(std::nullopt).executer();
        Dialogues::courant().repondre({false});
        reinitialisation(QList<PreferenceCorvelune>{PreferenceCorvelune::mesSites}).executer();
        // The two messages come from the cancelled checklist and the refused confirmation; the
        // cancelled password prompt added none. After all three runs the file is unchanged byte
        // for byte and the site is still in memory.
        QCOMPARE(m_statuts, (QStringList{"Réinitialisation annulée.", "Réinitialisation annulée."}));
        QCOMPARE(lireFichier(m_reglages->cheminFichier()), avant);
        QCOMPARE(m_reglages->config.sites.size(), 1);
    }
};

CORVELUNE_TEST_MAIN(TestReinitialisation)
#include "tst_reinitialisation.moc"

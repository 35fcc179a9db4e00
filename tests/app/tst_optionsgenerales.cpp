// The general options list shows its rows in order and runs the one chosen, going back home
// when nothing else is left on screen; the About box leads to its actions and to the licence
// notes, which land on disk and open in the default viewer.
#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/ui/APropos.h"
#include "app/ui/OptionsGenerales.h"
#include "app/widgets/DialoguesFenetres.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Records what the options reached, in order.
struct Journal {
    // Entries are added in call order and the tests compare the whole list, so one extra, missing
    // or misplaced call makes them fail.
    QStringList appels;
    // Set by a test before the list is run. It is both the answer given by navigateurVisible and
    // the condition on which opening the browser counts as showing a window.
    bool navigateurVisible = false;
    // Answers fenetreDeDestinationVisible. A test sets it to true to stand for a home window that
    // stayed on screen.
    bool destinationVisible = false;
    // Chooses between one password row and three, which shifts the rows that follow by two.
    bool motDePasse = false;

    // The callbacks hold a pointer to this Journal, so it must outlive the operations it returns.
    // The tests keep it as a local variable for the whole call.
    OperationsOptionsGenerales operations() {
        OperationsOptionsGenerales o;
        // Two lambdas: calling noter gives back a callback that adds the name later, when the row
        // is run. The inner one keeps only the char pointer, which is enough because the names
        // passed are string literals.
        const auto noter = [this](const char* nom) { return [this, nom] { appels << QString::fromLatin1(nom); }; };
        // The call is noted even when the browser does not come up, so a test can tell a failed
        // opening from one that was never tried.
        o.ouvrirNavigateur = [this] {
            appels << QStringLiteral("ouvrirNavigateur");
            // The browser window comes up, as it would for the user.
            destinationVisible = destinationVisible || navigateurVisible;
        };
        o.navigateurVisible = [this] { return navigateurVisible; };
        o.saisirSite = noter("saisirSite");
        o.ajouterSiteVocalement = noter("ajouterSiteVocalement");
        o.importerFavoris = noter("importerFavoris");
        o.mettreAJourSitesProposes = noter("mettreAJourSitesProposes");
        o.testerMicro = noter("testerMicro");
        o.optionsMotDePasse = [this] {
            if (!motDePasse)
                return QList<LigneOption>{{QStringLiteral("Créer un mot de passe"), [this] { appels << "creer"; }}};
            // Only the labels of the last two rows are read by the tests, so their actions do
            // nothing.
            return QList<LigneOption>{{QStringLiteral("Changer le mot de passe"), [this] { appels << "changer"; }},
                                      {QStringLiteral("Désactiver le mot de passe au démarrage"), [] {}},
                                      {QStringLiteral("Supprimer le mot de passe"), [] {}}};
        };
        o.reinitialiserPreferences = noter("reinitialiser");
        o.changerLangue = noter("changerLangue");
        o.rechercherMisesAJour = noter("rechercher");
        o.quitter = noter("quitter");
        o.fenetreDeDestinationVisible = [this] { return destinationVisible; };
        o.afficherAccueil = [this] {
            appels << QStringLiteral("accueil");
            annoncer(QStringLiteral("Accueil"));
        };
        return o;
    }
};

// Order is kept, so an index in the result is also the row number that a scripted answer would
// use.
QStringList libelles(const QList<LigneOption>& lignes) {
    QStringList textes;
    for (const auto& l : lignes)
        textes << l.libelle;
    return textes;
}
} // namespace

// Most tests follow one pattern: queue the answers with repondre(), run the dialog function, then
// compare the journal or the recorded questions. The answers must be queued first because the
// function asks its questions before it returns.
class TestOptionsGenerales : public QObject {
    Q_OBJECT

private slots:
    // A failed check leaves a test at once, before any tidying at its end. Installing new
    // Dialogues, dropping the translations and clearing the variable here keeps such a failure
    // from changing the next test.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        Dialogues::installer(std::make_unique<Dialogues>());
        qunsetenv("CORVELUNE_RESSOURCES");
    }

    // Ten rows without a password, twelve with one, in this order.
    void lignes_data() {
        QTest::addColumn<bool>("motDePasse");
        QTest::addColumn<QStringList>("attendu");
        const QStringList debut{"Sites : ajouter un site", "Sites : ajouter un site vocalement",
                                "Sites : importer les favoris d’un navigateur",
                                "Sites : mettre à jour les sites proposés", "Tester le micro et la dictée"};
        // These four rows come after the password rows: positions 6 to 9 without a password, 8 to
        // 11 with one.
        const QStringList fin{"Réinitialiser les préférences", "Langue — Language",
                              "Rechercher les mises à jour de corvelune", "Quitter corvelune"};
        QTest::newRow("sans mot de passe") << false << (debut + QStringList{"Créer un mot de passe"} + fin);
        QTest::newRow("avec mot de passe")
            << true
            << (debut +
                QStringList{"Changer le mot de passe", "Désactiver le mot de passe au démarrage",
                            "Supprimer le mot de passe"} +
                fin);
    }
    void lignes() {
        QFETCH(bool, motDePasse);
        QFETCH(QStringList, attendu);
        Journal journal;
        journal.motDePasse = motDePasse;
        // An empty QVariant stands for a cancelled list, so the rows are recorded but none is run.
        Dialogues::courant().repondre({QVariant()});
        optionsGenerales(journal.operations());
        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().genre, QStringLiteral("choisir"));
        QCOMPARE(questions.first().titre, QStringLiteral("Options de corvelune"));
        // Comparing the full list checks labels, order and count together: 5 + 1 + 4 rows without
        // a password, 5 + 3 + 4 with one.
        QCOMPARE(questions.first().choix, attendu);
    }

    // The language row always carries the English word.
    void ligneLangue() {
        // Only the French word gets a translation, so the part after the dash has to come through
        // unchanged.
        installerTraductions({{QStringLiteral("Langue"), QStringLiteral("Sprache")}});
        Journal journal;
        // Row 7 holds only without a password: five site and microphone rows (0 to 4), one
        // password row (5), the reset (6), then the language.
        QCOMPARE(libelles(lignesOptionsGenerales(journal.operations())).at(7), QStringLiteral("Sprache — Language"));
    }

    // Cancelling goes back to the home window, which is announced.
    void annulerRevientALAccueil() {
        Journal journal;
        journal.destinationVisible = true; // home stayed visible behind the list: shown again anyway
        Dialogues::courant().repondre({QVariant()});
        optionsGenerales(journal.operations());
        QCOMPARE(journal.appels, QStringList{"accueil"});
        QCOMPARE(EnvironnementTest::courant().annonces().derniere(), QStringLiteral("Accueil"));
    }

    // The site rows act only once the site browser is visible, and leave the user there.
    void lignesSites_data() {
        QTest::addColumn<int>("ligne");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("ajouter") << 0 << true << QStringList{"ouvrirNavigateur", "saisirSite"};
        QTest::newRow("voix") << 1 << true << QStringList{"ouvrirNavigateur", "ajouterSiteVocalement"};
        QTest::newRow("favoris") << 2 << true << QStringList{"ouvrirNavigateur", "importerFavoris"};
        QTest::newRow("proposés") << 3 << true << QStringList{"ouvrirNavigateur", "mettreAJourSitesProposes"};
        // Row 0 again, but the browser never becomes visible: saisirSite must not run, and with no
        // window on screen home is shown.
        QTest::newRow("navigateur absent") << 0 << false << QStringList{"ouvrirNavigateur", "accueil"};
    }
    void lignesSites() {
        QFETCH(int, ligne);
        QFETCH(bool, visible);
        QFETCH(QStringList, attendu);
        Journal journal;
        // When true, ouvrirNavigateur also turns destinationVisible on, which is why "accueil" is
        // missing from the first four expected lists.
        journal.navigateurVisible = visible;
        Dialogues::courant().repondre({ligne});
        optionsGenerales(journal.operations());
        QCOMPARE(journal.appels, attendu);
    }

    // Other rows: home comes back unless it stayed visible; quitting shows nothing more.
    void autresLignes_data() {
        // Row numbers count the list without a password, since the journal leaves motDePasse
        // false: 4 is the microphone, 5 the single password row, 9 the last row.
        QTest::addColumn<int>("ligne");
        QTest::addColumn<bool>("accueilVisible");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("micro, accueil visible") << 4 << true << QStringList{"testerMicro"};
        QTest::newRow("micro, rien de visible") << 4 << false << QStringList{"testerMicro", "accueil"};
        QTest::newRow("mot de passe") << 5 << false << QStringList{"creer", "accueil"};
        QTest::newRow("réinitialiser") << 6 << true << QStringList{"reinitialiser"};
        QTest::newRow("langue") << 7 << true << QStringList{"changerLangue"};
        QTest::newRow("mises à jour") << 8 << true << QStringList{"rechercher"};
        // No window is visible here either, yet "accueil" is not expected: quitting is the one row
        // that skips the return home.
        QTest::newRow("quitter") << 9 << false << QStringList{"quitter"};
    }
    void autresLignes() {
        QFETCH(int, ligne);
        QFETCH(bool, accueilVisible);
        QFETCH(QStringList, attendu);
        Journal journal;
        // None of the rows tried here changes this value, so it still holds when the options ask
        // whether a window is left.
        journal.destinationVisible = accueilVisible;
        Dialogues::courant().repondre({ligne});
        optionsGenerales(journal.operations());
        QCOMPARE(journal.appels, attendu);
    }

    // The About box: its title, its two buttons, then the six actions.
    void aProposScripte() {
        QStringList appels;
        OperationsAPropos o;
        o.importerConfiguration = [&] { appels << "importer"; };
        o.afficherFichierConfiguration = [&] { appels << "afficher"; };
        o.ouvrirFichierConfiguration = [&] { appels << "ouvrir"; };
        o.rechercherMisesAJour = [&] { appels << "rechercher"; };

        Dialogues::courant().repondre({QVariant()}); // Escape
        showAbout(o);
        // Taken as a copy and assigned again in the loop, because oublierQuestions() empties the
        // record between two runs.
        auto questions = Dialogues::courant().questions();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.at(0).genre, QStringLiteral("alerte"));
        QCOMPARE(questions.at(0).titre, QStringLiteral("corvelune — version " CORVELUNE_VERSION_PROJET));
        QVERIFY(questions.at(0).texte.contains(QStringLiteral("yt-dlp (domaine public) et FFmpeg (licence GPL).")));
        QCOMPARE(questions.at(0).choix, (QStringList{"Actions…", "Fermer"}));

        // Action 3, the licence row, is left out because it writes and opens a file; licences()
        // covers it. Action 5 is "Fermer" and must call nothing, so five runs leave four entries
        // in appels.
        for (int action : {0, 1, 2, 4, 5}) {
            Dialogues::courant().oublierQuestions();
            // The first answer presses "Actions…" on the alert, the second picks the row in the
            // list that follows.
            Dialogues::courant().repondre({0, action});
            showAbout(o);
            questions = Dialogues::courant().questions();
            QCOMPARE(questions.size(), 2);
            QCOMPARE(questions.at(1).titre, QStringLiteral("À propos de corvelune — actions"));
            QCOMPARE(questions.at(1).choix,
                     (QStringList{"Importer une configuration", "Afficher le fichier de configuration dans le Finder",
                                  "Ouvrir le fichier de configuration", "Lire les licences des outils intégrés",
                                  "Rechercher les mises à jour", "Fermer"}));
        }
        QCOMPARE(appels, (QStringList{"importer", "afficher", "ouvrir", "rechercher"}));
    }

    // The options list, the About alert and its actions list, as real windows, pass the shared
    // audit, what the screen reader is told included.
    void fenetresAuditees() {
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        QStringList problemes;
        // The audit comes before the key, since the key closes the window being examined.
        const auto auditer = [&](QWidget* d, const char* touche) {
            problemes << AuditAccessibilite::auditer(d);
            PiloteDialogues::jouer(d, QString::fromLatin1(touche));
        };
        PiloteDialogues pilote;
        pilote.apres([&](QWidget* d) { auditer(d, "Esc"); });
        Journal journal;
        optionsGenerales(journal.operations());
        // Two steps for one call: Return on the alert opens the actions list, then Escape leaves
        // it. With the options list above, that makes the three titles counted below.
        pilote.apres([&](QWidget* d) { auditer(d, "Return"); }).apres([&](QWidget* d) { auditer(d, "Esc"); });
        showAbout({});
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres().size(), 3);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        Dialogues::installer(std::make_unique<Dialogues>());
    }

    // The licence row writes the notes to disk and opens that file; without notes in the build,
    // an alert says so.
    void licences() {
        // Answer 0 opens the actions and answer 3 takes the fourth row, the licences.
        Dialogues::courant().repondre({0, 3});
        showAbout({});
        const auto& ouverts = EnvironnementTest::courant().espace().m_fichiers;
        QCOMPARE(ouverts.size(), 1);
        QFile fichier(ouverts.first());
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(fichier.readAll());
        QVERIFY(texte.contains(QStringLiteral("yt-dlp")) && texte.contains(QStringLiteral("Unlicense")));
        QVERIFY(texte.contains(QStringLiteral("FFmpeg")) && texte.contains(QStringLiteral("LGPL")));
        QVERIFY(ouverts.first().startsWith(Dossiers::programme()));

        // An empty folder plays the part of a build without notes. The variable has to be set
        // before lireLicencesOutils() is called and is removed straight after.
        QTemporaryDir vide;
        qputenv("CORVELUNE_RESSOURCES", vide.path().toLocal8Bit());
        Dialogues::courant().oublierQuestions();
        Dialogues::courant().repondre({0});
        lireLicencesOutils();
        qunsetenv("CORVELUNE_RESSOURCES");
        const auto& questions = Dialogues::courant().questions();
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().titre, QStringLiteral("Licences des outils"));
        QCOMPARE(questions.first().texte, QStringLiteral("Cette version ne contient pas d’outils intégrés."));
        QCOMPARE(questions.first().choix, QStringList{"OK"});
        // Still one: the file from the first half. The run without notes opened nothing.
        QCOMPARE(ouverts.size(), 1);
    }

    // With real windows: Return on the About box opens the actions, Escape closes it.
    void aProposAuClavier_data() {
        QTest::addColumn<int>("touche");
        // How many questions must have been recorded: the alert alone after Escape, the alert and
        // the actions list after Return.
        QTest::addColumn<int>("questions");
        QTest::newRow("Entrée") << int(Qt::Key_Return) << 2;
        QTest::newRow("Échap") << int(Qt::Key_Escape) << 1;
    }
    void aProposAuClavier() {
        QFETCH(int, touche);
        QFETCH(int, questions);
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        // Counts the keys sent. It goes up only when a window was there to receive one, so ticks
        // that come too early do not use up the first key.
        int etape = 0;
        QTimer pilote;
        // First the alert gets the key; any list opened after it is cancelled with Escape.
        connect(&pilote, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The timer may fire before the alert is on screen, or between two windows; such a
            // tick is skipped and the next one tries again.
            if (!modal || !modal->isVisible())
                return;
            QTest::keyClick(modal, etape++ == 0 ? Qt::Key(touche) : Qt::Key_Escape);
        });
        // Started before showAbout(), which blocks until the box is closed; the ticks arrive while
        // it waits.
        pilote.start(50);
        showAbout({});
        pilote.stop();
        const auto& faites = Dialogues::courant().questions();
        QCOMPARE(faites.size(), questions);
        if (questions == 2)
            QCOMPARE(faites.at(1).titre, QStringLiteral("À propos de corvelune — actions"));
        Dialogues::installer(std::make_unique<Dialogues>());
    }
};

CORVELUNE_TEST_MAIN(TestOptionsGenerales)
#include "tst_optionsgenerales.moc"

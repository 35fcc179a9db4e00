// The shell comes up in order, opens one tool at a time, brings home back, and quits once.
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "app/ui/BarreMenus.h"
#include "app/ui/Guide.h"
#include "app/widgets/PageInterne.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "support/AuditAccessibilite.h"
#include "support/BancApplication.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>

namespace {
// Fetched from the environment at each call, so no test keeps a reference across the reset done in
// init().
AnnonceurEnregistreur& annonces() {
    return EnvironnementTest::courant().annonces();
}

// Windows become active through the event loop: keys and focus are checked once they are.
bool active(QWidget* fenetre) {
    // A null window answers false, so a tool that was never created fails the check instead of
    // crashing it; otherwise the event loop turns for up to three seconds.
    return fenetre && QTest::qWaitForWindowActive(fenetre, 3000);
}
} // namespace

// The slots share one pattern: a fresh BancApplication, its hooks and queued answers set before
// lancer(), then keys or direct calls. What happened is read back from banc.journal, a list of
// strings in call order, from the counts in banc.creations and banc.terminaisons, and from the
// recorded announcements. A slot ending in _data supplies the rows of the slot it is named after.
class TestApplication : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row too, not just once per slot. With French already
    // stored, launches skip the language question; premierLancement() takes the stored language
    // away to get it back.
    void init() {
        EnvironnementTest::courant().reinitialiser();
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
        installerTraductions({});
    }

    // Runs even when a check has returned early from a test, so the "en", "it" or "es" that a
    // premierLancement() row leaves stored does not reach the next one.
    void cleanup() {
        installerTraductions({});
        EnvironnementTest::stockerLangue(QStringLiteral("fr"));
    }

    // First launch: the language question comes first; French goes on to home, another
    // language hands over to a new instance (or stays, saying so, when that fails).
    void premierLancement_data() {
        // The answer is an index into the list of languages: 0 is French, 1 English, 2 Spanish, 4
        // Italian. An invalid QVariant is a list closed without a choice, which falls back to
        // French.
        QTest::addColumn<QVariant>("reponse");
        QTest::addColumn<bool>("relanceReussie");
        QTest::addColumn<QString>("langue");
        QTest::addColumn<bool>("accueilMontre");
        QTest::addColumn<int>("instances");
        QTest::newRow("français") << QVariant(0) << true << "fr" << true << 0;
        QTest::newRow("liste annulée") << QVariant() << true << "fr" << true << 0;
        QTest::newRow("anglais") << QVariant(1) << true << "en" << false << 1;
        QTest::newRow("italien") << QVariant(4) << true << "it" << false << 1;
        // The chosen language is stored even though the new instance failed: index 2 leaves "es",
        // home opens in this instance, and the attempt still counts as 1.
        QTest::newRow("relance impossible") << QVariant(2) << false << "es" << true << 1;
    }
    void premierLancement() {
        QFETCH(QVariant, reponse);
        QFETCH(bool, relanceReussie);
        QFETCH(QString, langue);
        QFETCH(bool, accueilMontre);
        QFETCH(int, instances);
        // Undoes the "fr" that init() stored. It has to come before lancer(), which reads the
        // language to decide whether to ask.
        EnvironnementTest::stockerLangue(QString());
        EnvironnementTest::courant().espace().m_reussite = relanceReussie;
        // The answer is queued ahead, because lancer() puts the question itself and the test has
        // no chance to reply in between.
        Dialogues::courant().repondre({reponse});

        BancApplication banc;
        banc.lancer();

        const auto& questions = Dialogues::courant().questions();
        QVERIFY(!questions.isEmpty());
        QCOMPARE(questions.first().genre, QStringLiteral("choisir"));
        QCOMPARE(questions.first().titre, QStringLiteral("Choose your language"));
        // The order matters as much as the words: the answers in the data rows are positions in
        // this list, so a language moved here would change what each row chooses.
        QCOMPARE(questions.first().choix, QStringList({"French (Français)", "English", "Spanish (Español)",
                                                       "German (Deutsch)", "Italian (Italiano)"}));
        QCOMPARE(EnvironnementTest::langueStockee(), langue);
        QCOMPARE(EnvironnementTest::courant().espace().m_instances, instances);
        // Asked through accueilExistant(), which may be null: in the rows that hand over to a new
        // instance, no home may have been created at all.
        QCOMPARE(banc.app.accueilExistant() != nullptr, accueilMontre);
        if (accueilMontre) {
            QVERIFY(banc.app.accueil()->fenetre()->isVisible());
            QCOMPARE(annonces().derniere(), QStringLiteral("Accueil de corvelune. Navigateur de sites"));
            QCOMPARE(banc.terminaisons, 0);
        } else {
            // This instance ends through its quit path once the event loop turns.
            QTRY_COMPARE(banc.terminaisons, 1);
            // The instance that hands over stays silent, so that a screen reader user does not
            // hear a home that is about to vanish.
            QVERIFY(annonces().annonces().isEmpty());
        }
        // Looks at the last question, since the language list is the first one recorded: the
        // failure is told in a dialog after it.
        if (!relanceReussie)
            QVERIFY(Dialogues::courant().questions().last().genre == QStringLiteral("informer"));
    }

    // The launch continuation runs its steps in order; a refused unlock ends it before home.
    // The first window shown, a question of the settings load or else home, is signalled once.
    void suiteDuLancement_data() {
        // The first column is what chargerConfiguration returns, the second whether it runs an
        // event loop of its own before returning, as a password prompt would.
        QTest::addColumn<bool>("deverrouille");
        QTest::addColumn<bool>("question");
        QTest::newRow("réglages chargés") << true << false;
        QTest::newRow("mot de passe demandé") << true << true;
        QTest::newRow("déverrouillage refusé") << false << true;
    }
    void suiteDuLancement() {
        QFETCH(bool, deverrouille);
        QFETCH(bool, question);
        BancApplication banc;
        // Each hook adds a line to the same journal, so the order between steps is checked as one
        // list. They are set before lancer(), which calls them.
        banc.app.demarrerPleinEcran = [&] { banc.journal << QStringLiteral("pleinEcran.demarrer"); };
        banc.app.surPremiereFenetre = [&] { banc.journal << QStringLiteral("premiereFenetre"); };
        banc.app.chargerConfiguration = [&] {
            // The menu bar is there already while the password is asked.
            banc.journal << (banc.app.menus() ? QStringLiteral("chargerConfiguration avec menus")
                                              : QStringLiteral("chargerConfiguration sans menus"));
            // While this loop turns, "premiereFenetre" must be signalled, hence its place before
            // "question fermée" in the expected journals. The 50 ms give the signal time to
            // arrive.
            if (question) { // a dialog's own loop, as the unlock prompt runs it
                QEventLoop boucle;
                QTimer::singleShot(50, &boucle, &QEventLoop::quit);
                boucle.exec();
                banc.journal << QStringLiteral("question fermée");
            }
            // False stops the launch here: the sites are neither created nor refreshed, and the
            // journal ends with "terminer".
            return deverrouille;
        };
        banc.app.creerSitesProposes = [&] { banc.journal << QStringLiteral("creerSitesProposes"); };
        banc.app.rafraichirSitesProposes = [&] {
            // Notes at the moment of the call whether home is on screen, which the order of the
            // journal alone would not show; "après" is the expected answer.
            banc.journal << QStringLiteral("rafraichirSitesProposes ") +
                                (banc.app.accueil()->fenetre()->isVisible() ? "après" : "avant");
        };
        banc.lancer();
        if (!deverrouille) {
            QCOMPARE(banc.journal,
                     QStringList({"pleinEcran.demarrer", "reveil.planifier", "chargerConfiguration avec menus",
                                  "premiereFenetre", "question fermée", "terminer"}));
            // A refused unlock may leave home created or not; what counts is that it never became
            // visible.
            QVERIFY(!banc.app.accueilExistant() || !banc.app.accueil()->fenetre()->isVisible());
            QVERIFY(annonces().annonces().isEmpty());
            return;
        }
        // The place of "premiereFenetre" depends on the row. With a question it falls inside the
        // loading, before "question fermée". Without one the first window is home itself, so it
        // comes after "creerSitesProposes".
        const QStringList chargement =
            question ? QStringList{"chargerConfiguration avec menus", "premiereFenetre", "question fermée",
                                   "creerSitesProposes"}
                     : QStringList{"chargerConfiguration avec menus", "creerSitesProposes", "premiereFenetre"};
        QCOMPARE(banc.journal, QStringList({"pleinEcran.demarrer", "reveil.planifier"}) + chargement +
                                   QStringList{"rafraichirSitesProposes après"});
        // The whole list is compared, not just the last entry: home is spoken once, whether or not
        // a question came before it.
        QCOMPARE(annonces().annonces(), QStringList{"Accueil de corvelune. Navigateur de sites"});
        // The silent update check, two seconds later, once.
        QVERIFY(!banc.journal.contains(QStringLiteral("miseAJour.silencieuse")));
        // The wait of four seconds covers the two-second delay with a margin for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(banc.journal.count(QStringLiteral("miseAJour.silencieuse")), 1, 4000);
        // A little more time in the event loop, so that a second check fired close behind the
        // first would be counted below.
        QTest::qWait(100);
        QCOMPARE(banc.journal.count(QStringLiteral("miseAJour.silencieuse")), 1);
        QCOMPARE(banc.app.accueil()->fenetre(), PageInterne::fenetreHote.data());
    }

    void listeAccueil_data() {
        QTest::addColumn<bool>("contacts");
        // The expected total of rows. The last two are found from it: with 11 rows "Options" is
        // index 9 and "aPropos" opens from index 10; with 12 they are 10 and 11.
        QTest::addColumn<int>("lignes");
        QTest::newRow("sans Contacts") << false << 11;
        QTest::newRow("avec Contacts") << true << 12;
    }
    void listeAccueil() {
        QFETCH(bool, contacts);
        QFETCH(int, lignes);
        BancApplication banc(contacts);
        banc.lancer();
        KeyTableView* table = banc.app.accueil()->table();
        QCOMPARE(table->nombreLignes(), lignes);
        QCOMPARE(table->lignes().contains(QStringLiteral("Contacts")), contacts);
        QCOMPARE(banc.app.accueil()->fenetre()->windowTitle(), QStringLiteral("corvelune"));
        QCOMPARE(table->accessibleName(), QStringLiteral("Accueil de corvelune"));
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus is compared only after this.
        QVERIFY(active(banc.app.accueil()->fenetre()));
        QCOMPARE(QApplication::focusWidget(), table);
        // "Options" is row 9 without Contacts and row 10 with it: both open the general list.
        table->selectionnerLigne(lignes - 2);
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(banc.journal.last(), QStringLiteral("optionsGenerales"));
        table->selectionnerLigne(lignes - 1);
        // Key_Enter is the keypad's key and Key_Return, used above, the main one: Qt reports them
        // apart, and a row must open with both.
        QTest::keyClick(table, Qt::Key_Enter);
        QCOMPARE(banc.journal.last(), QStringLiteral("aPropos"));
        // The menu's Contacts item exists only with the tool.
        QCOMPARE(banc.app.menus()->action(QStringLiteral("ouvrirContacts")) != nullptr, contacts);
    }

    // The home window opens with every row whole, its menu bar above them, also with a large
    // desktop font: the rows grow with their text and the window with its rows.
    void lignesAccueilEntieres_data() {
        QTest::addColumn<bool>("contacts");
        QTest::addColumn<int>("points"); // the desktop font's size; 0: the usual one
        QTest::newRow("sans Contacts") << false << 0;
        QTest::newRow("avec Contacts") << true << 0;
        QTest::newRow("grande police") << true << 20;
    }
    void lignesAccueilEntieres() {
        QFETCH(bool, contacts);
        QFETCH(int, points);
        const QFont usuelle = QApplication::font();
        // The font belongs to the whole application. The guard puts it back even when a check
        // below returns early; otherwise later tests would lay out their windows with 20-point
        // text.
        const auto retablir = qScopeGuard([usuelle] { QApplication::setFont(usuelle); });
        if (points > 0) {
            QFont grande = usuelle;
            grande.setPointSize(points);
            // Set before the bench exists, so that home is built and sized with the large font
            // from the start.
            QApplication::setFont(grande);
        }
        BancApplication banc(contacts);
        banc.lancer();
        QMainWindow* fenetre = banc.app.accueil()->fenetre();
        // The geometry read below is meaningful only once the window has really been laid out and
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(fenetre));
        QVERIFY(fenetre->menuWidget());
        KeyTableView* table = banc.app.accueil()->table();
        // The visible part of the list, in the same coordinates as visualRect(). A row is whole
        // when this rectangle contains it: in a view 300 pixels high, a row of 24 starting at 290
        // would end at 313, outside 0 to 299, and fail.
        const QRect vue = table->viewport()->rect();
        const int hauteurTexte = QFontMetrics(table->font()).height();
        for (int ligne = 0; ligne < table->nombreLignes(); ++ligne) {
            const QRect rang = table->visualRect(table->model()->index(ligne, 0));
            QVERIFY2(vue.contains(rang), qPrintable(QStringLiteral("row %1 at %2,%3 (height %4) in a view of height %5")
                                                        .arg(ligne)
                                                        .arg(rang.x())
                                                        .arg(rang.y())
                                                        .arg(rang.height())
                                                        .arg(vue.height())));
            // Being inside the view is not enough: rows squeezed to fit would pass the check above
            // and still cut their text.
            QVERIFY2(rang.height() >= hauteurTexte, qPrintable(QString::number(rang.height())));
        }
    }

    // Each home row opens its tool alone, reuses its controller, and closing it brings home back
    // with the same row and announcement.
    void ouvrirEtFermerOutil_data() {
        // The title is the row's text in the home list; the second column is the bench's own name
        // for the tool, used as the key of banc.creations and banc.fenetre() and as the prefix of
        // its journal lines.
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("outil");
        QTest::newRow("navigateur") << "Navigateur de sites"
                                    << "navigateur";
        QTest::newRow("calculatrice") << "Calculatrice"
                                      << "calculatrice";
        QTest::newRow("téléchargeur") << "Téléchargeur de vidéos"
                                      << "telechargeur";
        QTest::newRow("télé") << "Programme TV"
                              << "programmeTV";
        QTest::newRow("radio") << "Radio"
                               << "radio";
        QTest::newRow("podcasts") << "Podcasts"
                                  << "podcasts";
        QTest::newRow("documents") << "Lecteur de documents"
                                   << "lecteurDocuments";
        QTest::newRow("contacts") << "Contacts"
                                  << "carnet";
        QTest::newRow("chat") << "Chat"
                              << "chat";
    }
    void ouvrirEtFermerOutil() {
        QFETCH(QString, titre);
        QFETCH(QString, outil);
        // Built with Contacts, since one of the data rows opens that tool and its title must be
        // found in the list.
        BancApplication banc(true);
        banc.lancer();
        Accueil* accueil = banc.app.accueil();
        KeyTableView* table = accueil->table();
        // indexOf() answers -1 for a title not in the list, which the next check catches before
        // the row is selected.
        const int ligne = int(table->lignes().indexOf(titre));
        QVERIFY(ligne >= 0);

        // Another tool is open first; opening ours hides it.
        const QString autre =
            outil == QLatin1String("radio") ? QStringLiteral("calculatrice") : QStringLiteral("radio");
        table->selectionnerLigne(int(table->lignes().indexOf(autre == "radio" ? "Radio" : "Calculatrice")));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(!accueil->fenetre()->isVisible());
        QWidget* fenetreAutre = banc.fenetre(autre);
        QVERIFY(active(fenetreAutre));
        // Ctrl-0 rather than a close: the other window is only hidden, so its pointer can still be
        // asked below whether it came back.
        QTest::keyClick(fenetreAutre, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!fenetreAutre->isVisible());
        QVERIFY(active(accueil->fenetre()));

        // The second round is the one that shows reuse: the tool is opened again from home and its
        // creation count must still be 1.
        for (int fois = 0; fois < 2; ++fois) {
            table->selectionnerLigne(ligne);
            annonces().vider();
            // Counted just before the key, because the journal keeps growing: the first round
            // shows the tool more than once, so a fixed total would not do for the second.
            const int affichages = int(banc.journal.count(outil + ".afficher"));
            QTest::keyClick(table, Qt::Key_Return);
            QCOMPARE(banc.creations.value(outil), 1);
            QVERIFY(!accueil->fenetre()->isVisible());
            QVERIFY(!fenetreAutre->isVisible());
            QWidget* fenetre = banc.fenetre(outil);
            QVERIFY(active(fenetre));
            QCOMPARE(banc.journal.count(outil + ".afficher"), affichages + 1);
            if (fois == 0) {
                // Shown again later from another tool: the first one is hidden then.
                banc.app.ouvrirRadio();
                banc.app.ouvrirCalculatrice();
                // The calculator was opened last, so it alone remains visible. For the
                // "calculatrice" row that is the very window under test; for the others, "chat"
                // for instance, the window must have been hidden.
                QCOMPARE(fenetre->isVisible(), outil == QLatin1String("calculatrice"));
                table->selectionnerLigne(ligne);
                // The number passed is the title's position in tousLesOutils(), looked up apart
                // from the row selected in the home list.
                banc.app.choisirOutil(int(Accueil::tousLesOutils().indexOf(titre)));
                QVERIFY(active(fenetre));
            }

            // Closing the tool hides it and brings home back, same row, announced.
            fenetre->close();
            QVERIFY(!fenetre->isVisible());
            QVERIFY(active(accueil->fenetre()));
            QCOMPARE(QApplication::focusWidget(), table);
            QCOMPARE(table->ligneSelectionnee(), ligne);
            // The announcement is the page's name followed by the selected row, for instance
            // "Accueil de corvelune. Radio", so the user hears where the list stands.
            QCOMPARE(annonces().derniere(), "Accueil de corvelune. " + titre);
        }
        // One creation after every opening above, from the list and through the direct calls, and
        // closing a tool's window has not ended the program.
        QCOMPARE(banc.creations.value(outil), 1);
        QCOMPARE(banc.terminaisons, 0);
    }

    // A tool that is not part of the program yet opens nothing and leaves home in place.
    void outilAbsent() {
        BancApplication banc;
        // An empty factory is how a tool is marked as absent. Calling it would throw, so opening
        // must check it first, and must do so before hiding home.
        banc.app.fabriqueRadio = nullptr;
        banc.lancer();
        KeyTableView* table = banc.app.accueil()->table();
        table->selectionnerLigne(int(table->lignes().indexOf(QStringLiteral("Radio"))));
        QVERIFY(active(banc.app.accueil()->fenetre()));
        QTest::keyClick(table, Qt::Key_Return);
        QVERIFY(banc.app.accueil()->fenetre()->isVisible());
        QCOMPARE(QApplication::focusWidget(), table);
    }

    // Ctrl-0 hides every tool without telling any of them: the chat stays connected.
    void controle0() {
        BancApplication banc;
        banc.lancer();
        banc.app.ouvrirCalculatrice();
        banc.app.ouvrirRadio();
        banc.app.ouvrirChat();
        QVERIFY(banc.chat->connecte);
        QVERIFY(active(banc.chat->fenetre()));
        // Sent to the list inside the chat window, where a user's focus would be, so the shortcut
        // has to work from a child widget and not just from the window.
        QTest::keyClick(banc.chat->fenetreFactice()->liste, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(banc.app.accueil()->fenetre()->isVisible());
        // The radio and the calculator were already hidden when the chat opened; they are checked
        // too, so that going home cannot bring one of them back.
        for (QWidget* fenetre : {banc.chat->fenetre(), banc.radio->fenetre(), banc.calculatrice->fenetre()})
            QVERIFY(!fenetre->isVisible());
        QVERIFY(banc.chat->connecte);
        QCOMPARE(banc.journal.filter(QStringLiteral(".fermeture")), QStringList());
        QCOMPARE(annonces().derniere(), QStringLiteral("Accueil de corvelune. Navigateur de sites"));
        // Closing the chat window itself ends its connection.
        banc.app.ouvrirChat();
        // The contrast with Ctrl-0 above: hiding leaves the connection alone, a real close reaches
        // the chat and ends it.
        banc.chat->fenetre()->close();
        QVERIFY(!banc.chat->connecte);
    }

    // The manual returns to home only when home was the window in use.
    void guide() {
        BancApplication banc;
        banc.lancer();
        // Drops the sentence spoken at launch. It is the same one expected after the manual, and
        // would otherwise be counted with it.
        annonces().vider();
        QVERIFY(active(banc.app.accueil()->fenetre()));
        QTest::keyClick(banc.app.accueil()->table(), Qt::Key_5, Qt::ControlModifier);
        // The manual is not really shown here: the bench's hook only writes "guide" and returns at
        // once, as if the user had closed it immediately.
        QCOMPARE(banc.journal.last(), QStringLiteral("guide"));
        QCOMPARE(annonces().annonces(), QStringList{"Accueil de corvelune. Navigateur de sites"});

        banc.app.ouvrirRadio();
        annonces().vider();
        QVERIFY(active(banc.radio->fenetre()));
        QTest::keyClick(banc.radio->fenetreFactice()->liste, Qt::Key_5, Qt::ControlModifier);
        QCOMPARE(banc.journal.last(), QStringLiteral("guide"));
        // The radio was in front, so nothing speaks for home and home stays hidden.
        QVERIFY(annonces().annonces().isEmpty());
        QVERIFY(banc.radio->fenetre()->isVisible());
        QVERIFY(!banc.app.accueil()->fenetre()->isVisible());
    }

    // While the manual is up no command shows another window or speaks for one: the tool keys
    // reach the manual and do nothing there, its own keys still work, and once it is closed the
    // window that was in front is alone to have the keyboard.
    void guideModal_data() {
        QTest::addColumn<QString>("devant");
        QTest::newRow("accueil") << "accueil";
        QTest::newRow("radio") << "radio";
    }
    void guideModal() {
        QFETCH(QString, devant);
        BancApplication banc;
        // Replaces the bench's journal line with the real manual, which keeps control until it is
        // closed.
        banc.app.afficherGuide = [] {
            Guide guide;
            guide.afficher();
        };
        banc.lancer();
        QWidget* avant = banc.app.accueil()->fenetre();
        if (devant == QLatin1String("radio")) {
            banc.app.ouvrirRadio();
            avant = banc.radio->fenetre();
        }
        QVERIFY(active(avant));
        // Dialogs, menus and tooltips have another window type and are left out, so the list holds
        // ordinary windows only and can be compared before, during and after.
        const auto fenetresVisibles = [] {
            QList<QWidget*> fenetres;
            for (QWidget* fenetre : QApplication::topLevelWidgets())
                if (fenetre->isVisible() && fenetre->windowType() == Qt::Window)
                    fenetres << fenetre;
            return fenetres;
        };
        const QList<QWidget*> visiblesAvant = fenetresVisibles();

        // The pilot acts while the manual is up, so it must be armed before the key that opens it.
        // Its findings go into these variables and are compared afterwards: a failing QCOMPARE
        // inside the lambda would return from the lambda alone and leave the manual open.
        PiloteDialogues pilote;
        QStringList journalPendant;
        QStringList entenduPendant;
        QList<QWidget*> visiblesPendant;
        QString chapitreLu;
        pilote.apres([&](QWidget* guide) {
            // Its length marks where the journal stood: mid() from there keeps only what the keys
            // below add.
            const QStringList journalAvant = banc.journal;
            annonces().vider();
            // Ctrl-5, the manual's own key, is in the list as well: pressed inside the manual it
            // must not open a second one.
            const QList<QPair<Qt::Key, Qt::KeyboardModifiers>> touches{
                {Qt::Key_0, Qt::ControlModifier},
                {Qt::Key_1, Qt::ControlModifier},
                {Qt::Key_2, Qt::ControlModifier},
                {Qt::Key_3, Qt::ControlModifier},
                {Qt::Key_4, Qt::ControlModifier},
                {Qt::Key_5, Qt::ControlModifier},
                {Qt::Key_6, Qt::ControlModifier},
                {Qt::Key_7, Qt::ControlModifier},
                {Qt::Key_8, Qt::ControlModifier},
                {Qt::Key_9, Qt::ControlModifier},
                {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_Comma, Qt::ControlModifier},
                {Qt::Key_B, Qt::ControlModifier}};
            for (const auto& [touche, modificateurs] : touches)
                PiloteDialogues::touche(guide, touche, modificateurs);
            // Lets anything a command may have posted run now, so that it is seen in the lists
            // taken next and not after them.
            QCoreApplication::processEvents();
            journalPendant = banc.journal.mid(journalAvant.size());
            entenduPendant = annonces().annonces();
            visiblesPendant = fenetresVisibles();
            visiblesPendant.removeOne(guide);
            // The loss of the keyboard is noted as an extra journal line, which makes the
            // comparison with an empty list fail and print the reason.
            if (QApplication::activeWindow() != guide)
                journalPendant << QStringLiteral("le guide n’a plus le clavier");
            // The manual's own keys, after all those ignored: Return opens the first chapter,
            // whose text is then the last thing spoken.
            PiloteDialogues::touche(guide, Qt::Key_Return);
            chapitreLu = annonces().derniere();
            PiloteDialogues::jouer(guide, "Esc Esc");
        });
        if (devant == QLatin1String("radio"))
            QTest::keyClick(banc.radio->fenetreFactice()->liste, Qt::Key_5, Qt::ControlModifier);
        else
            QTest::keyClick(banc.app.accueil()->table(), Qt::Key_5, Qt::ControlModifier);
        // Checked before the lists: the first two would be empty, and so pass, if the pilot's step
        // had never run.
        VERIFIER_PILOTE(pilote);

        QCOMPARE(journalPendant, QStringList());
        QCOMPARE(entenduPendant, QStringList());
        QCOMPARE(visiblesPendant, visiblesAvant);
        // Only the beginning is compared, so adding a chapter to the manual does not break the
        // test.
        QVERIFY2(chapitreLu.startsWith(QStringLiteral("Pour bien commencer — chapitre 1 sur ")),
                 qPrintable(chapitreLu));
        QVERIFY(active(avant));
        QCOMPARE(fenetresVisibles(), QList<QWidget*>{avant});
    }

    // Closing home quits: the steps run once, in order, only on what exists.
    void fermerAccueilQuitte_data() {
        QTest::addColumn<bool>("telechargeur");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("podcast");
        QTest::addColumn<QStringList>("etapes");
        QTest::newRow("rien d'ouvert") << false << false << false << QStringList{"terminer"};
        // The order is part of the contract: the podcast's position is stored before its player is
        // released, and "terminer" comes last.
        QTest::newRow("tout") << true << true << true
                              << QStringList{"telechargeur.arreter", "lecteurRadio.arreterLecture",
                                             "lecteurPodcast.memoriserPosition", "lecteurPodcast.libererLecteur",
                                             "terminer"};
        QTest::newRow("radio seule") << false << true << false
                                     << QStringList{"lecteurRadio.arreterLecture", "terminer"};
        QTest::newRow("épisode et téléchargeur")
            << true << false << true
            << QStringList{"telechargeur.arreter", "lecteurPodcast.memoriserPosition", "lecteurPodcast.libererLecteur",
                           "terminer"};
    }
    void fermerAccueilQuitte() {
        QFETCH(bool, telechargeur);
        QFETCH(bool, radio);
        QFETCH(bool, podcast);
        QFETCH(QStringList, etapes);
        BancApplication banc;
        banc.lancer();
        if (telechargeur) {
            banc.app.ouvrirTelechargeur();
            // Home is brought back in front, because closing it is what the test does next.
            banc.app.ouvrirAccueil();
        }
        // lecteurRadioCree() makes the player exist without opening the radio's window; the
        // podcast's works the same way. In rows that skip these calls, quitting must leave the
        // players uncreated.
        if (radio)
            banc.lecteurRadioCree().station = QStringLiteral("France Musique");
        if (podcast)
            banc.lecteurPodcastCree().episode = true;
        // Forgets the launch and the openings, so the journal holds nothing but the steps of
        // quitting.
        banc.journal.clear();
        annonces().vider();

        banc.app.accueil()->fenetre()->close();
        QCOMPARE(banc.journal, etapes);
        // Asked again (menu, second close, session end): nothing more.
        banc.app.menus()->action(QStringLiteral("terminate"))->trigger();
        banc.app.quitter();
        // aboutToQuit is a private signal that code outside Qt cannot emit directly. Invoked by
        // name, it reaches its listeners as at the end of a session without stopping the test
        // program.
        QMetaObject::invokeMethod(qApp, "aboutToQuit");
        QCOMPARE(banc.journal, etapes);
        // Quitting must not create a tool or a player just to stop it: what was never opened still
        // counts 0.
        QCOMPARE(banc.creations.value(QStringLiteral("telechargeur")), telechargeur ? 1 : 0);
        QCOMPARE(banc.creations.value(QStringLiteral("lecteurRadio")), radio ? 1 : 0);
        QCOMPARE(banc.creations.value(QStringLiteral("lecteurPodcast")), podcast ? 1 : 0);
        QVERIFY(annonces().annonces().isEmpty());
    }

    // Ctrl-Q inside a modal dialog: the dialog closes, and the steps run once its loop has
    // returned, never while it runs.
    void quitterDepuisDialogue() {
        BancApplication banc;
        banc.lancer();
        // Gives the quit path something to save, so that the moment its steps run shows in the
        // journal.
        banc.lecteurPodcastCree().episode = true;
        banc.journal.clear();

        // Declared after the bench, so destroyed before it: home, its parent, is still alive when
        // the dialog goes.
        QDialog dialogue(banc.app.accueil()->fenetre());
        dialogue.setWindowTitle(QStringLiteral("Question"));
        auto* champ = new QLineEdit(&dialogue);
        champ->setAccessibleName(QStringLiteral("Réponse"));
        // Queued before exec(), it fires once the dialog's own loop turns. If the dialog never
        // becomes active no key is sent, and the longer timer below ends the wait.
        QTimer::singleShot(0, &dialogue, [&] {
            if (!active(&dialogue))
                return;
            champ->setFocus();
            QTest::keyClick(champ, Qt::Key_Q, Qt::ControlModifier);
            // Written as soon as the key has been handled. The quit steps must come after this
            // line and after "dialogue fini"; a step run directly from the key would stand before
            // both.
            banc.journal << QStringLiteral("touche envoyée");
        });
        // Never hang the run when the key went nowhere.
        QTimer::singleShot(8000, &dialogue, [&] { dialogue.done(42); });
        // Rejected means that Ctrl-Q closed the dialog; the rescue timer's 42 is neither Rejected
        // nor Accepted, so a dialog that ignored the key fails the comparison below.
        const int resultat = dialogue.exec();
        banc.journal << QStringLiteral("dialogue fini");
        QCOMPARE(resultat, int(QDialog::Rejected));
        // The steps are still pending when exec() returns, so the event loop is turned until they
        // have run.
        QTRY_COMPARE(banc.terminaisons, 1);
        QCOMPARE(banc.journal, QStringList({"touche envoyée", "dialogue fini", "lecteurPodcast.memoriserPosition",
                                            "lecteurPodcast.libererLecteur", "terminer"}));
    }

    // Ctrl-Q on a form page in the home window ends the page at once, as Escape would, and
    // the steps run only once it has returned.
    void quitterDepuisUnePage() {
        BancApplication banc;
        banc.lancer();
        banc.lecteurPodcastCree().episode = true;
        banc.journal.clear();
        QWidget* hote = banc.app.accueil()->fenetre();
        DemandePage page;
        page.titre = QStringLiteral("Connexion");
        page.champs = {{QStringLiteral("Nom"), QStringLiteral("Léa"), false}};
        // The page answers with a position in this list, so "Annuler" is choice 1, the result
        // expected when the page is given up.
        page.actions = {QStringLiteral("Se connecter"), QStringLiteral("Annuler")};
        QTimer::singleShot(0, hote, [&] {
            if (!active(hote))
                return;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
            banc.journal << QStringLiteral("touche envoyée");
        });
        // Never hang the run when the page stays.
        QTimer::singleShot(8000, hote, [] {
            if (QWidget* focus = QApplication::focusWidget())
                QTest::keyClick(focus, Qt::Key_Escape);
        });
        // Does not return before the page ends; the timers above act while it waits.
        const ResultatPage resultat = PageInterne::montrer(page);
        banc.journal << QStringLiteral("page finie");
        QCOMPARE(resultat.choix, 1);
        // Giving up still hands back the field's content, here the unchanged initial value.
        QCOMPARE(resultat.valeurs, QStringList{QStringLiteral("Léa")});
        QTRY_COMPARE(banc.terminaisons, 1);
        QCOMPARE(banc.journal, QStringList({"touche envoyée", "page finie", "lecteurPodcast.memoriserPosition",
                                            "lecteurPodcast.libererLecteur", "terminer"}));
        // Gives the home window its own content back before the bench is destroyed at the end of
        // the test.
        PageInterne::restaurerFenetreHote();
    }

    // Going home while a form page waits in the home window (Ctrl-0, or a tool opened over it
    // and closed) gives up the page as Escape would and puts the list back, focused and spoken.
    void accueilPendantUnePage_data() {
        QTest::addColumn<bool>("parUnOutil");
        QTest::newRow("Ctrl-0") << false;
        QTest::newRow("outil ouvert puis fermé") << true;
    }
    void accueilPendantUnePage() {
        QFETCH(bool, parUnOutil);
        BancApplication banc;
        banc.lancer();
        QMainWindow* hote = banc.app.accueil()->fenetre();
        // The page takes the place of this central widget. The pointer is kept to prove that the
        // same list comes back, not a new one.
        QWidget* liste = hote->centralWidget();
        DemandePage page;
        page.titre = QStringLiteral("Connexion");
        page.champs = {{QStringLiteral("Nom"), QString(), false}};
        page.actions = {QStringLiteral("Se connecter"), QStringLiteral("Annuler")};
        QTimer::singleShot(0, hote, [&] {
            if (!active(hote))
                return;
            if (!parUnOutil) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
                return;
            }
            // Ctrl-2 opens the calculator over the waiting page. The bench has no calculator until
            // then, hence the null test before its window is used.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
            if (active(banc.calculatrice ? banc.calculatrice->fenetre() : nullptr))
                banc.calculatrice->fenetre()->close();
        });
        QTimer::singleShot(8000, hote, [] {
            if (QWidget* focus = QApplication::focusWidget())
                QTest::keyClick(focus, Qt::Key_Escape);
        });
        // The sentence expected at the end is also the one spoken at launch; without this,
        // derniere() could be satisfied by the old one.
        annonces().vider();
        const ResultatPage resultat = PageInterne::montrer(page);
        QCOMPARE(resultat.choix, 1);
        QCOMPARE(hote->centralWidget(), liste);
        QVERIFY(hote->isVisible());
        // The focus may settle only after the page has returned, so it is waited for. The cast
        // gives both sides the same type, which QCOMPARE requires.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(banc.app.accueil()->table()));
        QCOMPARE(annonces().derniere(), QStringLiteral("Accueil de corvelune. Navigateur de sites"));
        PageInterne::restaurerFenetreHote();
        // The list was already back, so restoring the host a second time must change nothing.
        QCOMPARE(hote->centralWidget(), liste);
    }

    // Home is keyboard complete: focus on the list, every control named, Tab cycles, Escape
    // leaves it open.
    void auditAccueil() {
        BancApplication banc;
        banc.lancer();
        QMainWindow* fenetre = banc.app.accueil()->fenetre();
        QVERIFY(active(fenetre));
        // The second argument is the widget expected to have the focus first. The audit returns
        // one line per problem, joined below so that a failure shows them all at once.
        const QStringList problemes = AuditAccessibilite::auditer(fenetre, banc.app.accueil()->table());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        // Escape closes a dialog or gives up a page, but on home it must neither hide the window
        // nor start the quit path.
        QTest::keyClick(banc.app.accueil()->table(), Qt::Key_Escape);
        QVERIFY(fenetre->isVisible());
        QCOMPARE(banc.terminaisons, 0);
    }

    // Every window shown after launch carries the same menu bar over the same actions.
    void barreSurChaqueFenetre() {
        BancApplication banc;
        banc.lancer();
        banc.app.ouvrirCalculatrice();
        auto* barreAccueil = banc.app.accueil()->fenetre()->menuBar();
        // Home is a QMainWindow and hands out its bar directly; the calculator's window is a plain
        // QWidget here, so its bar is searched among its children.
        auto* barreCalcul = banc.calculatrice->fenetre()->findChild<QMenuBar*>();
        // Two bars, not one moved about: a QMenuBar sits in a single window, so each window needs
        // its own while the actions are shared.
        QVERIFY(barreAccueil && barreCalcul && barreAccueil != barreCalcul);
        const QStringList titres{"corvelune", "Outils",   "Sites",   "Calculatrice", "Télé",
                                 "Radio",     "Podcasts", "Édition", "Fenêtre"};
        for (QMenuBar* barre : {barreAccueil, barreCalcul}) {
            QStringList vus;
            for (QAction* menu : barre->actions())
                vus << menu->text();
            QCOMPARE(vus, titres);
        }
        // The window menu lists the open windows; choosing one brings it to the front.
        QMenu* menuFenetre = barreCalcul->actions().last()->menu();
        // The list of windows is filled when the menu is about to open. Signalled twice, as when a
        // user opens it twice, it must replace its entries: appending would list "calculatrice"
        // two times.
        emit menuFenetre->aboutToShow();
        emit menuFenetre->aboutToShow();
        // Only the entries for windows are checkable, which separates them from the menu's fixed
        // commands.
        QStringList listees;
        for (QAction* action : menuFenetre->actions())
            if (action->isCheckable())
                listees << action->text();
        // Home was hidden when the calculator opened, so it does not appear among the open
        // windows.
        QCOMPARE(listees, QStringList{"calculatrice"});
        QAction* quitter = banc.app.menus()->action(QStringLiteral("terminate"));
        // The very same QAction object must be in both first menus, so a change to it, such as
        // disabling it, shows in every window.
        QVERIFY(barreAccueil->actions().at(0)->menu()->actions().contains(quitter));
        QVERIFY(barreCalcul->actions().at(0)->menu()->actions().contains(quitter));
    }
};

// The class is declared in a .cpp, so its meta-object code has to be included below; without that
// include the Q_OBJECT class would not link.
CORVELUNE_TEST_MAIN(TestApplication)
#include "tst_application.moc"

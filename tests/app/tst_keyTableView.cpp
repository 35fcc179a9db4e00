// Lists answer Return, Tab, Delete and Escape through their owner's closures, and the choice
// dialog returns the row the user picks with the keyboard or the mouse, or nothing.
#include "app/widgets/ChoiceDialog.h"
#include "app/widgets/KeyTableView.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// The order matters to the tests below: typing "Ge" must land on row 3, End on row 4, and 5 is the
// first index out of range.
const QStringList kLangues{QStringLiteral("French (Français)"), QStringLiteral("English"),
                           QStringLiteral("Spanish (Español)"), QStringLiteral("German (Deutsch)"),
                           QStringLiteral("Italian (Italiano)")};

// A window with a field, the list, and another field, so Tab has somewhere to go.
struct Fenetre {
    // The window is a plain member and the three widgets are raw pointers. Adding them to its
    // layout makes the window their parent, so they are destroyed with it.
    QWidget fenetre;
    QLineEdit* avant = new QLineEdit;
    KeyTableView* liste = new KeyTableView;
    QLineEdit* apres = new QLineEdit;
    // The tests list these counters in this same order: activations, deletions, cancellations,
    // tabs.
    int activations = 0, effacements = 0, annulations = 0, tabs = 0;

    Fenetre() {
        auto* disposition = new QVBoxLayout(&fenetre);
        avant->setAccessibleName(QStringLiteral("avant"));
        apres->setAccessibleName(QStringLiteral("après"));
        liste->setAccessibleName(QStringLiteral("liste"));
        // Adding them in this order puts the list between the fields: Tab leads to "après" and
        // Shift+Tab to "avant".
        disposition->addWidget(avant);
        disposition->addWidget(liste);
        disposition->addWidget(apres);
        liste->definirLignes(kLangues);
        fenetre.show();
        fenetre.activateWindow();
        // If the window doesn't become active, the failure is recorded and the constructor stops
        // before giving focus to the list.
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        liste->setFocus();
    }
    // Sets only the requested closures and leaves the others empty, so a test can also observe
    // what a key does when the owner doesn't handle it. The closures capture this, so the Fenetre
    // must stay in place while its list is in use.
    void brancher(bool activer, bool effacer, bool annuler, bool tab) {
        if (activer)
            liste->onActivate = [this] { ++activations; };
        if (effacer)
            liste->onDelete = [this] { ++effacements; };
        if (annuler)
            liste->onCancel = [this] { ++annulations; };
        if (tab)
            liste->onTab = [this] { ++tabs; };
    }
};
} // namespace

class TestKeyTableView : public QObject {
    Q_OBJECT

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }

    // Each row gives a key, whether the closures are set, and the four counters, focus and row
    // expected afterwards. With closures set, a handled key counts exactly once and neither focus
    // nor row moves.
    void touchesVersFermetures_data() {
        QTest::addColumn<QString>("touche");
        QTest::addColumn<bool>("branchees");
        QTest::addColumn<QList<int>>("attendu"); // activations, effacements, annulations, tabs
        QTest::addColumn<QString>("focusApres"); // "liste", "avant", "après"
        QTest::addColumn<int>("ligneApres");
        // Return activates whatever the modifier, and so does the keypad's Enter, which Qt reports
        // as a different key.
        QTest::newRow("Entrée") << "Return" << true << QList<int>{1, 0, 0, 0} << "liste" << 0;
        QTest::newRow("Maj-Entrée") << "Shift+Return" << true << QList<int>{1, 0, 0, 0} << "liste" << 0;
        QTest::newRow("Alt-Entrée") << "Alt+Return" << true << QList<int>{1, 0, 0, 0} << "liste" << 0;
        QTest::newRow("Ctrl-Entrée") << "Ctrl+Return" << true << QList<int>{1, 0, 0, 0} << "liste" << 0;
        QTest::newRow("Entrée du pavé") << "Enter" << true << QList<int>{1, 0, 0, 0} << "liste" << 0;
        // A connected Tab belongs to the owner, so focus stays in the list instead of moving on.
        QTest::newRow("Tab branché") << "Tab" << true << QList<int>{0, 0, 0, 1} << "liste" << 0;
        // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set.
        QTest::newRow("Maj-Tab branché") << "Shift+Backtab" << true << QList<int>{0, 0, 0, 1} << "liste" << 0;
        QTest::newRow("Suppr") << "Del" << true << QList<int>{0, 1, 0, 0} << "liste" << 0;
        QTest::newRow("Retour arrière") << "Backspace" << true << QList<int>{0, 1, 0, 0} << "liste" << 0;
        QTest::newRow("Échap") << "Esc" << true << QList<int>{0, 0, 1, 0} << "liste" << 0;
        // Even with every closure set, the arrows keep their usual role: the current row goes from
        // 0 to 1 and no counter moves.
        QTest::newRow("flèche laissée à la liste") << "Down" << true << QList<int>{0, 0, 0, 0} << "liste" << 1;
        QTest::newRow("Entrée sans fermeture avalée") << "Return" << false << QList<int>{0, 0, 0, 0} << "liste" << 0;
        // Without a closure, Tab and Shift+Tab fall back to the usual focus order, so nobody gets
        // trapped in the list.
        QTest::newRow("Tab sans fermeture avance") << "Tab" << false << QList<int>{0, 0, 0, 0} << "après" << 0;
        QTest::newRow("Maj-Tab sans fermeture recule")
            << "Shift+Backtab" << false << QList<int>{0, 0, 0, 0} << "avant" << 0;
        QTest::newRow("Échap sans fermeture ne fait rien") << "Esc" << false << QList<int>{0, 0, 0, 0} << "liste" << 0;
        QTest::newRow("Suppr sans fermeture à la liste") << "Del" << false << QList<int>{0, 0, 0, 0} << "liste" << 0;
    }
    void touchesVersFermetures() {
        QFETCH(QString, touche);
        QFETCH(bool, branchees);
        QFETCH(QList<int>, attendu);
        QFETCH(QString, focusApres);
        QFETCH(int, ligneApres);
        Fenetre f;
        // The four closures are set together or not at all, so a key that triggered the wrong one
        // would show up in another counter.
        f.brancher(branchees, branchees, branchees, branchees);
        // Takes the first combination of the parsed text: "Shift+Return" becomes the Return key
        // with the Shift modifier.
        const QKeyCombination combinaison = QKeySequence::fromString(touche)[0];
        QTest::keyClick(f.liste, combinaison.key(), combinaison.keyboardModifiers());
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE((QList<int>{f.activations, f.effacements, f.annulations, f.tabs}), attendu);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), focusApres);
        QCOMPARE(f.liste->ligneSelectionnee(), ligneApres);
        // Delete only tells the owner; the list never removes a row by itself.
        QCOMPARE(f.liste->lignes(), kLangues);
    }

    // Return through the list never reaches the window (a dialog's default button, a shortcut).
    void entreeNeRemontePas() {
        // No closure is set here, so this also covers a Return that the list swallows without
        // acting on it.
        Fenetre f;
        int raccourci = 0;
        auto* action = new QAction(&f.fenetre);
        action->setShortcut(Qt::Key_Return);
        f.fenetre.addAction(action);
        connect(action, &QAction::triggered, [&] { ++raccourci; });
        QTest::keyClick(f.liste, Qt::Key_Return);
        QCOMPARE(raccourci, 0);
        // Return in the field does fire the shortcut, which proves that the zero above comes from
        // the list and not from a shortcut that doesn't work.
        QTest::keyClick(f.avant, Qt::Key_Return);
        QCOMPARE(raccourci, 1);
    }

    void toujoursUneLigneCourante() {
        KeyTableView liste;
        // With no model rows there is nothing to select, and -1 says so.
        QCOMPARE(liste.ligneSelectionnee(), -1);
        auto* modele = new QStandardItemModel(&liste);
        liste.setModel(modele);
        modele->appendRow(new QStandardItem(QStringLiteral("Radio")));
        modele->appendRow(new QStandardItem(QStringLiteral("Podcasts")));
        // Nobody selected a row: the list picks the first one itself once rows arrive. The check
        // retries because this may take a pass of the event loop.
        QTRY_COMPARE(liste.ligneSelectionnee(), 0);
        // Setting the same model again leaves the view following it.
        liste.setModel(modele);
        modele->appendRow(new QStandardItem(QStringLiteral("Télévision")));
        QCOMPARE(liste.lignes().size(), 3);
        // A valid rectangle shows that the view laid out the row added after the second
        // setModel(), not merely that the model holds it.
        QVERIFY(liste.visualRect(modele->index(2, 0)).isValid());
        modele->removeRow(2);
        liste.selectionnerLigne(1);
        // Removes the current row, which is also the last one. The selection must fall back to the
        // remaining row 0 rather than disappear.
        modele->removeRow(1);
        QTRY_COMPARE(liste.ligneSelectionnee(), 0);
        QCOMPARE(liste.lignes(), QStringList{QStringLiteral("Radio")});
        // Rows set again keep the current row when it still exists.
        liste.definirLignes({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        liste.selectionnerLigne(2);
        // Row 2 still exists among four rows, so it stays current. With the single row set next it
        // doesn't, and the selection falls to 0.
        liste.definirLignes({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
        QCOMPARE(liste.ligneSelectionnee(), 2);
        liste.definirLignes({QStringLiteral("a")});
        QCOMPARE(liste.ligneSelectionnee(), 0);
        // Each row also carries its text in the accessible role, for screen readers.
        QCOMPARE(liste.model()->index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("a"));
    }

    // Each row gives the preselected index, the keys to play and the index expected back. "Down
    // Down Return" from row 0 gives 2.
    void choixAuClavier_data() {
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("attendu"); // -1: nothing
        QTest::newRow("Entrée sur la présélection") << 2 << "Return" << 2;
        QTest::newRow("flèche puis Entrée") << 0 << "Down Down Return" << 2;
        QTest::newRow("Maj-Entrée") << 1 << "Shift+Return" << 1;
        QTest::newRow("Alt-Entrée") << 1 << "Alt+Return" << 1;
        QTest::newRow("Ctrl-Entrée") << 1 << "Ctrl+Return" << 1;
        QTest::newRow("Entrée du pavé") << 3 << "Enter" << 3;
        // Down moves from row 2 to row 3 first, so a cancelled dialog must return nothing rather
        // than the last row visited.
        QTest::newRow("Échap") << 2 << "Down Esc" << -1;
        // The part after the colon is typed as text: "Ge" reaches "German (Deutsch)" at row 3.
        QTest::newRow("saisie des premières lettres") << 0 << ":Ge Return" << 3;
        QTest::newRow("Fin puis Entrée") << 0 << "End Return" << 4;
        // Valid indexes run from 0 to 4, so -3 and 5 both fall back to the first row.
        QTest::newRow("sélection négative") << -3 << "Return" << 0;
        QTest::newRow("sélection au-delà") << 5 << "Return" << 0;
    }
    void choixAuClavier() {
        QFETCH(int, selection);
        QFETCH(QString, script);
        QFETCH(int, attendu);
        PiloteDialogues pilote;
        // run() blocks until the dialog ends, so the keys must be handed to the pilot before the
        // call.
        pilote.apres([&](QWidget* d) { PiloteDialogues::jouer(d, script); });
        ChoiceDialog dialogue(QStringLiteral("Choose your language"), kLangues, selection);
        const std::optional<int> resultat = dialogue.run();
        VERIFIER_PILOTE(pilote);
        QCOMPARE(resultat.value_or(-1), attendu);
        // result() keeps the same answer after run() has returned.
        QCOMPARE(dialogue.result().value_or(-1), attendu);
        QVERIFY(!dialogue.isVisible());
        QCOMPARE(pilote.titres(), QStringList{QStringLiteral("Choose your language")});
    }

    void fenetreEtAccessibilite() {
        PiloteDialogues pilote;
        QStringList problemes;
        // The audit is done while the dialog is open, but its findings are checked after run(),
        // where a failure ends the test itself and not just this lambda.
        pilote.apres([&](QWidget* d) {
            auto* dialogue = qobject_cast<ChoiceDialog*>(d);
            QVERIFY(dialogue);
            QCOMPARE(dialogue->size(), QSize(480, 300));
            QCOMPARE(dialogue->table()->accessibleName(), QStringLiteral("Langue"));
            QCOMPARE(QApplication::focusWidget(), dialogue->table());
            QVERIFY(dialogue->isModal());
            problemes = AuditAccessibilite::auditer(d, dialogue->table());
            // Ends the dialog; without an answer run() would keep waiting.
            PiloteDialogues::touche(d, Qt::Key_Escape);
        });
        ChoiceDialog dialogue(QStringLiteral("Langue"), kLangues, 1);
        // The optional is tested for being empty. Row 0 would still count as an answer, since the
        // test looks at presence and not at the number.
        QVERIFY(!dialogue.run());
        VERIFIER_PILOTE(pilote);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
    }

    void doubleClicChoisit() {
        PiloteDialogues pilote;
        pilote.apres([](QWidget* d) {
            auto* table = static_cast<ChoiceDialog*>(d)->table();
            // Row 3 differs from the preselected row 0, so the result can only come from the
            // double-click.
            const QPoint centre = table->visualRect(table->model()->index(3, 0)).center();
            PiloteDialogues::doubleClic(table->viewport(), centre);
        });
        ChoiceDialog dialogue(QStringLiteral("Langue"), kLangues, 0);
        QCOMPARE(dialogue.run(), std::optional<int>(3));
        QVERIFY(pilote.termine());
    }

    void fermerCommeEchap() {
        PiloteDialogues pilote;
        // Closing the window discards the preselected row 2 and returns nothing, just as Escape
        // does.
        pilote.apres([](QWidget* d) { d->close(); });
        ChoiceDialog dialogue(QStringLiteral("Langue"), kLangues, 2);
        QCOMPARE(dialogue.run(), std::nullopt);
        QVERIFY(pilote.termine());
        QVERIFY(!dialogue.isVisible());
    }

    // With no rows Return keeps the dialog open; only Escape (or closing) ends it.
    void listeVide() {
        PiloteDialogues pilote;
        // A QPointer turns null if its widget is destroyed, so the second step can tell that
        // Return left the very same dialog open.
        QPointer<QWidget> premier;
        pilote.apres([&](QWidget* d) {
            premier = d;
            PiloteDialogues::touche(d, Qt::Key_Return);
        });
        pilote.apres([&](QWidget* d) {
            QCOMPARE(d, premier.data());
            QVERIFY(d->isVisible());
            PiloteDialogues::touche(d, Qt::Key_Escape);
        });
        ChoiceDialog dialogue(QStringLiteral("Vide"), {}, 0);
        // A preselection of 0 has no row to apply to, so the list reports -1.
        QCOMPARE(dialogue.table()->ligneSelectionnee(), -1);
        QCOMPARE(dialogue.run(), std::nullopt);
        VERIFIER_PILOTE(pilote);
    }

    // A dialog nobody answers does not hang the test: the pilot cancels it and says why.
    void piloteBorneDansLeTemps() {
        // The two steps below do nothing, so the dialog stays unanswered until the pilot's limit
        // of 200 runs out.
        PiloteDialogues pilote(200);
        pilote.apres([](QWidget*) {});
        pilote.apres([](QWidget*) {});
        ChoiceDialog dialogue(QStringLiteral("Langue"), kLangues, 0);
        QCOMPARE(dialogue.run(), std::nullopt);
        // The pilot is expected to fail here, so its state is read directly instead of through
        // VERIFIER_PILOTE, and the timeout must leave a single error.
        QVERIFY(!pilote.termine());
        QCOMPARE(pilote.erreurs().size(), 1);
    }
};

CORVELUNE_TEST_MAIN(TestKeyTableView)
#include "tst_keyTableView.moc"

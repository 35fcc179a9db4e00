// Text fields, long texts, buttons and checkboxes follow the list rule under real keys:
// Return acts (once), Escape goes back, Tab moves on.
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/CaseACocher.h"
#include "app/widgets/EntreeValide.h"
#include "app/widgets/TexteALire.h"
#include "support/EnvironnementTest.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A dialog whose default button is not the one under test, so a Return that leaks is seen.
struct Formulaire {
    // The dialog is held by value and becomes the parent of the widgets below once they are in its
    // layout, so it deletes them with itself.
    QDialog fenetre;
    QLineEdit* champ = new QLineEdit;
    QLineEdit* suivant = new QLineEdit;
    BoutonClavier* bouton = new BoutonClavier(QStringLiteral("Valider"));
    QPushButton* parDefaut = new QPushButton(QStringLiteral("Défaut"));
    int clics = 0, clicsDefaut = 0;

    Formulaire() {
        auto* disposition = new QVBoxLayout(&fenetre);
        // The order here is also the Tab order the tests count on: champ, suivant, bouton,
        // parDefaut. The casts give the braced list a single element type, without which the loop
        // would not compile.
        for (QWidget* w : {static_cast<QWidget*>(champ), static_cast<QWidget*>(suivant), static_cast<QWidget*>(bouton),
                           static_cast<QWidget*>(parDefaut)})
            disposition->addWidget(w);
        parDefaut->setDefault(true);
        // The two counters tell a click on the tested button from one on the default button, which
        // is where QDialog sends a Return that no widget has accepted.
        QObject::connect(bouton, &QPushButton::clicked, [this] { ++clics; });
        QObject::connect(parDefaut, &QPushButton::clicked, [this] { ++clicsDefaut; });
        fenetre.show();
        fenetre.activateWindow();
        // The application has a focus widget only while one of its windows is active, so the wait
        // must come before the focus is set and checked.
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        champ->setFocus();
    }
};
} // namespace

// Each case builds its own window, sends key events to a widget and then checks two sides: that
// the expected action ran the right number of times, and that the key had no further effect, such
// as a click on the default button, a closed dialog or a changed text.
class TestWidgetsTexte : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, not just once for each test function.
    void init() { EnvironnementTest::courant().reinitialiser(); }

    // The rows set an order of preference for Return: a next field that can be used takes the
    // focus and the button is not clicked; otherwise the button is clicked once; with neither,
    // nothing happens and the key is still kept from the dialog.
    void entreeValide_data() {
        QTest::addColumn<bool>("avecBouton");
        QTest::addColumn<QString>("etatSuivant"); // "absent", "visible", "masqué", "détruit"
        QTest::addColumn<int>("modificateurs");
        QTest::addColumn<int>("clicsAttendus");
        QTest::addColumn<bool>("focusAuSuivant");
        QTest::newRow("suivant reçoit le focus") << true << "visible" << 0 << 0 << true;
        QTest::newRow("sans suivant le bouton") << true << "absent" << 0 << 1 << false;
        QTest::newRow("Maj-Entrée pareil") << true << "absent" << int(Qt::ShiftModifier) << 1 << false;
        QTest::newRow("suivant masqué le bouton") << true << "masqué" << 0 << 1 << false;
        QTest::newRow("suivant détruit le bouton") << true << "détruit" << 0 << 1 << false;
        QTest::newRow("ni l'un ni l'autre") << false << "absent" << 0 << 0 << false;
    }
    void entreeValide() {
        QFETCH(bool, avecBouton);
        QFETCH(QString, etatSuivant);
        QFETCH(int, modificateurs);
        QFETCH(int, clicsAttendus);
        QFETCH(bool, focusAuSuivant);
        Formulaire f;
        f.champ->setText(QStringLiteral("abc"));
        // The guarded pointer turns null when the "détruit" row deletes the field, where a plain
        // pointer would dangle in the last focus check.
        QPointer<QLineEdit> suivant = f.suivant;
        // The next field is still alive and shown when it is handed over, and is hidden or deleted
        // only afterwards. Its state must therefore be looked at when Return is pressed, not
        // remembered from here.
        new EntreeValide(f.champ, avecBouton ? f.bouton : nullptr, etatSuivant == "absent" ? nullptr : f.suivant);
        if (etatSuivant == "masqué")
            f.suivant->hide();
        if (etatSuivant == "détruit")
            delete f.suivant;
        QTest::keyClick(f.champ, Qt::Key_Return, Qt::KeyboardModifiers(modificateurs));
        QCOMPARE(f.clics, clicsAttendus);
        QCOMPARE(f.clicsDefaut, 0); // Return never reaches the dialog's default button
        QCOMPARE(f.champ->text(), QStringLiteral("abc"));
        // The second test on suivant keeps a destroyed field from counting as focused when no
        // widget has the focus, since both pointers would then be null and equal.
        QCOMPARE(QApplication::focusWidget() == suivant.data() && suivant, focusAuSuivant);
        QVERIFY(f.fenetre.isVisible());
    }

    // Tab is not taken over: it follows the dialog's own order to the next field, although none
    // was given here, and clicks nothing.
    void entreeValideLaisseTab() {
        Formulaire f;
        new EntreeValide(f.champ, f.bouton);
        QTest::keyClick(f.champ, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.suivant);
        QCOMPARE(f.clics, 0);
    }

    void boutonClavier_data() {
        QTest::addColumn<int>("touche");
        QTest::addColumn<int>("modificateurs");
        QTest::newRow("Entrée") << int(Qt::Key_Return) << 0;
        QTest::newRow("Entrée du pavé") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Maj-Entrée") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Espace") << int(Qt::Key_Space) << 0;
    }
    // Exactly one click is expected: none would mean the button ignores the key, and two that the
    // same key was acted on twice. The default button must stay at zero even though the dialog has
    // one ready for Return.
    void boutonClavier() {
        QFETCH(int, touche);
        QFETCH(int, modificateurs);
        Formulaire f;
        // Tab reaches the button from the fields.
        QTest::keyClick(f.champ, Qt::Key_Tab);
        QTest::keyClick(f.suivant, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.bouton);
        QTest::keyClick(f.bouton, Qt::Key(touche), Qt::KeyboardModifiers(modificateurs));
        QCOMPARE(f.clics, 1);
        QCOMPARE(f.clicsDefaut, 0);
        QVERIFY(f.fenetre.isVisible());
    }

    // In the rows where branche is false the two callbacks stay unset. The key then does nothing
    // at all, and Escape must still not reach the dialog and reject it.
    void texteALire_data() {
        QTest::addColumn<QString>("touche");
        QTest::addColumn<bool>("branche");
        QTest::addColumn<int>("entrees");
        QTest::addColumn<int>("echaps");
        QTest::newRow("Entrée") << "Return" << true << 1 << 0;
        QTest::newRow("Maj-Entrée") << "Shift+Return" << true << 1 << 0;
        QTest::newRow("Entrée du pavé") << "Enter" << true << 1 << 0;
        QTest::newRow("Échap") << "Esc" << true << 0 << 1;
        QTest::newRow("Entrée sans fermeture") << "Return" << false << 0 << 0;
        QTest::newRow("Échap sans fermeture") << "Esc" << false << 0 << 0;
    }
    void texteALire() {
        QFETCH(QString, touche);
        QFETCH(bool, branche);
        QFETCH(int, entrees);
        QFETCH(int, echaps);
        QDialog fenetre;
        int rejets = 0;
        connect(&fenetre, &QDialog::rejected, [&] { ++rejets; });
        auto* texte = new TexteALire(QStringLiteral("Première ligne\nDeuxième ligne"), &fenetre);
        auto* apres = new QPushButton(QStringLiteral("Fermer"), &fenetre);
        auto* disposition = new QVBoxLayout(&fenetre);
        disposition->addWidget(texte);
        disposition->addWidget(apres);
        int e = 0, x = 0;
        if (branche) {
            texte->surEntree = [&] { ++e; };
            texte->surEchap = [&] { ++x; };
        }
        fenetre.show();
        fenetre.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        texte->setFocus();
        // A key name such as "Shift+Return" is parsed into its key and its modifiers. "Return" and
        // "Enter" give two different Qt keys, so the keypad row tests the second one and not a
        // repeat of the first.
        const QKeyCombination combinaison = QKeySequence::fromString(touche)[0];
        QTest::keyClick(texte, combinaison.key(), combinaison.keyboardModifiers());
        QCOMPARE(e, entrees);
        QCOMPARE(x, echaps);
        QCOMPARE(texte->toPlainText(), QStringLiteral("Première ligne\nDeuxième ligne"));
        QCOMPARE(rejets, 0); // Escape goes no further than the text
    }

    // Read-only but with a caret: the arrows move it line by line, and Tab leaves the text.
    void texteALireSeLitAuClavier() {
        QWidget fenetre;
        auto* texte = new TexteALire(QStringLiteral("un\ndeux\ntrois"), &fenetre);
        auto* apres = new QPushButton(QStringLiteral("Fermer"), &fenetre);
        auto* disposition = new QVBoxLayout(&fenetre);
        disposition->addWidget(texte);
        disposition->addWidget(apres);
        fenetre.show();
        fenetre.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        texte->setFocus();
        QVERIFY(texte->isReadOnly());
        // Blocks are the paragraphs of the text, counted from 0, so the caret starts on "un" and
        // two presses of Down bring it to block 2, "trois".
        QCOMPARE(texte->textCursor().blockNumber(), 0);
        QTest::keyClick(texte, Qt::Key_Down);
        QTest::keyClick(texte, Qt::Key_Down);
        QCOMPARE(texte->textCursor().blockNumber(), 2);
        QTest::keyClicks(texte, QStringLiteral("xyz"));
        QCOMPARE(texte->toPlainText(), QStringLiteral("un\ndeux\ntrois"));
        // Tab has to move the focus: a text edit that kept the key for itself would hold a
        // keyboard user inside the text.
        QTest::keyClick(texte, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), apres);
    }

    // Space alone changes the box. Return and keypad Enter call surEntree whatever the modifier,
    // Alt included, and leave the tick as it was; Escape calls surEchap without rejecting the
    // dialog. The last Space shows that the box still toggles after all of these.
    void caseACocher() {
        QDialog fenetre;
        int rejets = 0;
        connect(&fenetre, &QDialog::rejected, [&] { ++rejets; });
        auto* caseACocher = new CaseACocher(QStringLiteral("Se souvenir de moi"), &fenetre);
        int entrees = 0, echaps = 0;
        caseACocher->surEntree = [&] { ++entrees; };
        caseACocher->surEchap = [&] { ++echaps; };
        fenetre.show();
        fenetre.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        caseACocher->setFocus();
        QTest::keyClick(caseACocher, Qt::Key_Space);
        QVERIFY(caseACocher->isChecked());
        QTest::keyClick(caseACocher, Qt::Key_Return, Qt::AltModifier);
        QTest::keyClick(caseACocher, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(entrees, 2);
        QVERIFY(caseACocher->isChecked());
        QTest::keyClick(caseACocher, Qt::Key_Escape);
        QCOMPARE(echaps, 1);
        QCOMPARE(rejets, 0);
        QTest::keyClick(caseACocher, Qt::Key_Space);
        QVERIFY(!caseACocher->isChecked());
    }
};

CORVELUNE_TEST_MAIN(TestWidgetsTexte)
#include "tst_widgetsTexte.moc"

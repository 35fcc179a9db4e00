// What the screen reader is told about our widgets: a password field's typed text reaches it only
// as bullets, a list names its current row when it gets the keyboard, a list or widget without
// the keyboard sends no focus event, a one-line field is one run of text read whole, and a plain
// widget shown as a window is a window, a view change names only the list's final row, a text
// view's deletions carry the removed text, a progress bar's values are left to the window, and a
// status line is a status bar.
#include "app/widgets/FiltreAccessibilite.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "support/EnvironnementTest.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
struct Fenetre {
    QWidget fenetre;
    QLineEdit* champ = new QLineEdit;
    QLineEdit* secret = new QLineEdit;
    KeyTableView* liste = new KeyTableView;

    Fenetre() {
        auto* disposition = new QVBoxLayout(&fenetre);
        secret->setEchoMode(QLineEdit::Password);
        liste->definirLignes(
            {QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois"), QStringLiteral("Quatre")});
        for (QWidget* w : std::initializer_list<QWidget*>{champ, secret, liste})
            disposition->addWidget(w);
        fenetre.show();
        fenetre.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenetre));
        champ->setFocus();
        EnregistreurAccessibilite::vider();
    }

    // Texts of the events of `type` on `objet`, in order.
    static QStringList textes(QObject* objet, QAccessible::Event type) {
        QStringList liste;
        for (const EvenementAccessible& e : EnregistreurAccessibilite::evenements())
            if (e.objet == objet && e.type == type)
                liste << e.texte;
        return liste;
    }
    static QList<int> focus(QObject* objet) {
        QList<int> enfants;
        for (const EvenementAccessible& e : EnregistreurAccessibilite::evenements())
            if (e.type == QAccessible::Focus && e.objet == objet)
                enfants << e.enfant;
        return enfants;
    }
};
} // namespace

class TestFiltreAccessibilite : public QObject {
    Q_OBJECT

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }

    void motDePasseEnPuces() {
        Fenetre f;
        const QString puce(QChar(0x2022));
        f.secret->setFocus();
        QTest::keyClicks(f.secret, QStringLiteral("U2 x"));
        QTest::keyClick(f.secret, Qt::Key_Backspace);
        f.secret->setText(QStringLiteral("collé"));
        QCOMPARE(Fenetre::textes(f.secret, QAccessible::TextInserted), QStringList(4, puce));
        QCOMPARE(Fenetre::textes(f.secret, QAccessible::TextRemoved), QStringList{puce});
        QCOMPARE(Fenetre::textes(f.secret, QAccessible::TextUpdated),
                 QStringList{QString(3, QChar(0x2022)) + QLatin1Char('|') + QString(5, QChar(0x2022))});
        // An ordinary field keeps its text: the screen reader echoes what is typed there.
        f.champ->setFocus();
        QTest::keyClicks(f.champ, QStringLiteral("1+1"));
        QCOMPARE(Fenetre::textes(f.champ, QAccessible::TextInserted),
                 (QStringList{QStringLiteral("1"), QStringLiteral("+"), QStringLiteral("1")}));
    }

    void focusDeLaListe() {
        Fenetre f;
        // The row moves while the keyboard is in the field: nothing about the list.
        f.liste->selectionnerLigne(2);
        QCOMPARE(Fenetre::focus(f.liste), QList<int>{});
        // The list gets the keyboard: it is named by its current row.
        f.liste->setFocus(Qt::TabFocusReason);
        QCOMPARE(Fenetre::focus(f.liste), QList<int>{2});
        QTest::keyClick(f.liste, Qt::Key_Down);
        QCOMPARE(Fenetre::focus(f.liste), (QList<int>{2, 3}));
        // A field given the focus while hidden never gets the keyboard: nothing said of it.
        EnregistreurAccessibilite::vider();
        f.champ->hide();
        f.champ->setFocus();
        QCOMPARE(Fenetre::focus(f.champ), QList<int>{});
    }

    // A field moves its cursor as it takes the keyboard (the first time, or with Tab selecting its
    // text): the screen reader must hear of the focus before that, or it takes the field as the
    // focus without a word and Tab into it says nothing. One focus event, first.
    void champAnnonceAvantSonCurseur_data() {
        QTest::addColumn<bool>("secret");
        QTest::addColumn<QString>("texte");
        QTest::newRow("champ vide") << false << "";
        QTest::newRow("champ rempli") << false << "mercredi";
        QTest::newRow("mot de passe") << true << "U2 x";
    }
    void champAnnonceAvantSonCurseur() {
        QFETCH(bool, secret);
        QFETCH(QString, texte);
        Fenetre f;
        QLineEdit* champ = secret ? f.secret : f.champ;
        champ->setText(texte);
        for (int fois = 0; fois < 2; ++fois) {
            f.liste->setFocus(Qt::TabFocusReason);
            EnregistreurAccessibilite::vider();
            champ->setFocus(Qt::TabFocusReason);
            QList<QAccessible::Event> types;
            for (const EvenementAccessible& e : EnregistreurAccessibilite::evenements())
                if (e.objet == champ)
                    types << e.type;
            QVERIFY2(!types.isEmpty() && types.first() == QAccessible::Focus, qPrintable(QString::number(fois)));
            QCOMPARE(types.count(QAccessible::Focus), 1);
        }
    }

    // A text filled while the keyboard is elsewhere (a document loaded, then its view focused)
    // tells the screen reader nothing of its caret until it has the keyboard; then the focus
    // comes first, and the reader reads the view and its first line.
    void texteRempliSansLeClavier() {
        Fenetre f;
        auto* texte = new QPlainTextEdit;
        texte->setReadOnly(true);
        texte->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        f.fenetre.layout()->addWidget(texte);
        texte->show();
        f.liste->setFocus(Qt::OtherFocusReason);
        EnregistreurAccessibilite::vider();
        texte->setPlainText(QStringLiteral("Bonjour Marie,\n\nVoici la lettre."));
        texte->moveCursor(QTextCursor::Start);
        texte->setFocus(Qt::OtherFocusReason);
        QList<QAccessible::Event> types;
        for (const EvenementAccessible& e : EnregistreurAccessibilite::evenements())
            if (e.objet == texte && e.type != QAccessible::TextInserted && e.type != QAccessible::TextRemoved &&
                e.type != QAccessible::TextUpdated)
                types << e.type;
        QVERIFY(!types.isEmpty());
        QCOMPARE(types.first(), QAccessible::Focus);
        // Once it has the keyboard, its caret moves are told as they come.
        const qsizetype avant = EnregistreurAccessibilite::taille();
        QTest::keyClick(texte, Qt::Key_Down);
        bool curseur = false;
        for (const EvenementAccessible& e : EnregistreurAccessibilite::depuis(avant))
            curseur = curseur || (e.objet == texte && e.type == QAccessible::TextCaretMoved);
        QVERIFY(curseur);
    }

    // A reader that splits a line by attribute runs (Orca) must get the whole text as one run
    // from every offset, or it stops one character short: "1+1" heard as "1+".
    void champLuEnEntier_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("lectureSeule");
        QTest::newRow("calcul") << "1+1" << false;
        QTest::newRow("clé de secours") << "ABCD-EFGH-JKLM-NPQR-STUV" << true;
        QTest::newRow("vide") << "" << false;
    }
    void champLuEnEntier() {
        QFETCH(QString, texte);
        QFETCH(bool, lectureSeule);
        Fenetre f;
        f.champ->setText(texte);
        f.champ->setReadOnly(lectureSeule);
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(f.champ);
        QAccessibleTextInterface* lecture = interface->textInterface();
        QVERIFY(lecture);
        const int n = int(texte.size());
        for (int position = 0; position <= n; ++position) {
            int debut = -1, fin = -1;
            lecture->attributes(position, &debut, &fin);
            QCOMPARE(std::pair(debut, fin), std::pair(0, n));
        }
        int debut = -1, fin = -1;
        QCOMPARE(lecture->textAtOffset(n, QAccessible::LineBoundary, &debut, &fin), texte);
        QCOMPARE(std::pair(debut, fin), std::pair(0, n));
        QCOMPARE(lecture->text(0, lecture->characterCount()), texte);
        QCOMPARE(interface->text(QAccessible::Value), texte);
        QCOMPARE(interface->state().readOnly, lectureSeule);
        QCOMPARE(interface->state().editable, !lectureSeule);
        QCOMPARE(interface->role(), QAccessible::EditableText);
    }

    // A password field still gives the screen reader nothing of its text, only one star per
    // character as its value.
    void champSecretMuet() {
        Fenetre f;
        f.secret->setText(QStringLiteral("U2 x"));
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(f.secret);
        QVERIFY(interface->state().passwordEdit);
        QCOMPARE(interface->text(QAccessible::Value), QStringLiteral("****"));
        int debut = 0, fin = 0;
        QCOMPARE(interface->textInterface()->text(0, 4), QString());
        QCOMPARE(interface->textInterface()->textAtOffset(0, QAccessible::LineBoundary, &debut, &fin), QString());
        QCOMPARE(interface->textInterface()->textAtOffset(0, QAccessible::WordBoundary, &debut, &fin), QString());
    }

    // A view change rebuilds the rows, then picks the row (Escape back to the channels puts the
    // channel's row back): the screen reader hears only the row picked last, once.
    void changementDeVue() {
        Fenetre f;
        f.liste->setFocus(Qt::TabFocusReason);
        f.liste->selectionnerLigne(3);
        EnregistreurAccessibilite::vider();
        f.liste->definirLignes({QStringLiteral("TF1"), QStringLiteral("France 2"), QStringLiteral("France 3")});
        f.liste->selectionnerLigne(1);
        QCOMPARE(Fenetre::focus(f.liste), QList<int>{1});
        // A list that loses the keyboard before the work ends says nothing of its row.
        EnregistreurAccessibilite::vider();
        f.liste->selectionnerLigne(2);
        f.champ->setFocus(Qt::TabFocusReason);
        QCOMPARE(Fenetre::focus(f.liste), QList<int>{});
        QCOMPARE(Fenetre::focus(f.champ), QList<int>{-1});
    }

    // Deleting in a text view (the chat field, a document replaced) tells the screen reader the
    // text removed, never as many spaces.
    void texteRetire() {
        Fenetre f;
        auto* vue = new QPlainTextEdit;
        f.fenetre.layout()->addWidget(vue);
        vue->show();
        vue->setFocus();
        QTest::keyClicks(vue, QStringLiteral("bonjour a tous"));
        EnregistreurAccessibilite::vider();
        QTest::keyClick(vue, Qt::Key_Backspace, Qt::ControlModifier);
        QTest::keyClick(vue, Qt::Key_Backspace);
        QCOMPARE(Fenetre::textes(vue, QAccessible::TextRemoved),
                 (QStringList{QStringLiteral("tous"), QStringLiteral(" ")}));
        vue->setPlainText(QStringLiteral("Autre document"));
        const QStringList remplacements =
            Fenetre::textes(vue, QAccessible::TextUpdated) + Fenetre::textes(vue, QAccessible::TextRemoved).mid(2);
        QVERIFY2(remplacements.join(QLatin1Char('\n')).contains(QStringLiteral("bonjour a")),
                 qPrintable(remplacements.join(QLatin1Char('\n'))));
    }

    // A progress bar's values are said by its window at the steps of its job, not by the reader
    // on its own schedule; a text the window says itself (a recalled calculation) is not echoed.
    void valeursDitesParLaFenetre() {
        Fenetre f;
        auto* barre = new QProgressBar;
        f.fenetre.layout()->addWidget(barre);
        barre->show();
        EnregistreurAccessibilite::vider();
        barre->setValue(40);
        QCOMPARE(Fenetre::textes(barre, QAccessible::ValueChanged), QStringList{});
        f.champ->setFocus();
        EnregistreurAccessibilite::vider();
        FiltreAccessibilite::changerTexteSansEcho(f.champ, [&f] { f.champ->setText(QStringLiteral("2+3")); });
        QCOMPARE(Fenetre::textes(f.champ, QAccessible::TextUpdated) +
                     Fenetre::textes(f.champ, QAccessible::TextInserted),
                 QStringList{});
        QTest::keyClick(f.champ, Qt::Key_4);
        QCOMPARE(Fenetre::textes(f.champ, QAccessible::TextInserted), QStringList{QStringLiteral("4")});
    }

    // A window's status line is its status bar, named by what it shows, for the reader's
    // "read status bar" command.
    void ligneEtat() {
        Fenetre f;
        auto* ligne = new LigneEtat(QStringLiteral("Programme TV de ce soir. Entrée pour le résumé."));
        f.fenetre.layout()->addWidget(ligne);
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(ligne);
        QCOMPARE(interface->role(), QAccessible::StatusBar);
        QCOMPARE(interface->text(QAccessible::Name), ligne->text());
        ligne->setText(QStringLiteral("Liste des chaînes."));
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Liste des chaînes."));
    }

    void rolesDesFenetres() {
        Fenetre f;
        QDialog dialogue;
        QCOMPARE(QAccessible::queryAccessibleInterface(&f.fenetre)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(&dialogue)->role(), QAccessible::Dialog);
        QWidget enfant(&f.fenetre);
        QCOMPARE(QAccessible::queryAccessibleInterface(&enfant)->role(), QAccessible::Client);
    }
};

CORVELUNE_TEST_MAIN(TestFiltreAccessibilite)
#include "tst_filtreAccessibilite.moc"

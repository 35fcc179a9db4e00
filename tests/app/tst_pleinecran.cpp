// Full-screen mode enlarges ordinary windows as they become active, never dialogs, and puts
// every window back in its first frame when turned off; the setting outlives the program.
#include "app/Traduction.h"
#include "app/ui/PleinEcran.h"
#include "app/widgets/ChoiceDialog.h"
#include "platform/Dossiers.h"
#include "support/EnvironnementTest.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

namespace {
QRect ecran() {
    return QGuiApplication::primaryScreen()->geometry();
}

std::unique_ptr<QWidget> fenetreOutil(const QRect& cadre) {
    auto fenetre = std::make_unique<QWidget>();
    fenetre->setWindowTitle(QStringLiteral("Outil"));
    fenetre->setGeometry(cadre);
    return fenetre;
}

void activer(QWidget* fenetre) {
    fenetre->show();
    QVERIFY(QTest::qWaitForWindowExposed(fenetre));
    fenetre->activateWindow();
    QVERIFY2(QTest::qWaitForWindowActive(fenetre), qPrintable(fenetre->windowTitle()));
}

bool reglage() {
    return Dossiers::reglages()->value(QStringLiteral("pleinEcran.actif"), false).toBool();
}
} // namespace

class TestPleinEcran : public QObject {
    Q_OBJECT

private slots:
    void init() {
        EnvironnementTest::courant().reinitialiser();
        installerTraductions({});
        Dossiers::reglages()->remove(QStringLiteral("pleinEcran.actif"));
    }

    // On: the active window and the next ordinary one fill the screen; off: both come back to
    // the frame they had before, even after being moved while enlarged.
    void activerPuisDesactiver() {
        PleinEcran mode;
        mode.demarrer();
        QAction* action = mode.action();
        for (const QKeySequence& touche : QKeySequence::keyBindings(QKeySequence::FullScreen))
            QVERIFY(action->shortcuts().contains(touche));
        QVERIFY(action->shortcuts().contains(QKeySequence(Qt::Key_F11)));
        QVERIFY(action->isCheckable() && !action->isChecked());
        QList<bool> signales;
        connect(&mode, &PleinEcran::actifChange, this, [&](bool actif) { signales << actif; });
        const QRect cadreA(100, 80, 500, 400), cadreB(50, 60, 640, 300);
        auto a = fenetreOutil(cadreA);
        activer(a.get());

        action->trigger();
        QVERIFY(reglage());
        QVERIFY(action->isChecked());
        QCOMPARE(EnvironnementTest::courant().annonces().derniere(), QStringLiteral("Plein écran activé"));
        QTRY_COMPARE(a->geometry(), ecran());
        QVERIFY(a->isFullScreen());

        auto b = fenetreOutil(cadreB);
        b->setWindowTitle(QStringLiteral("B"));
        activer(b.get());
        QTRY_COMPARE(b->geometry(), ecran());
        activer(a.get()); // becoming active again keeps its first frame in memory
        QCOMPARE(mode.fenetresRetenues(), 2);

        action->trigger();
        QVERIFY(!reglage());
        QVERIFY(!action->isChecked());
        QCOMPARE(EnvironnementTest::courant().annonces().derniere(), QStringLiteral("Plein écran désactivé"));
        QTRY_COMPARE(a->geometry(), cadreA);
        QTRY_COMPARE(b->geometry(), cadreB);
        QVERIFY(!a->isFullScreen() && !b->isFullScreen());
        QCOMPARE(mode.fenetresRetenues(), 0);
        QCOMPARE(signales, (QList<bool>{true, false}));

        // Off: windows that become active are left alone.
        activer(b.get());
        QTest::qWait(50);
        QCOMPARE(b->geometry(), cadreB);
    }

    // Dialogs, alerts, choice lists, fixed-size and borderless windows are never resized.
    void jamaisLesDialogues() {
        PleinEcran mode;
        mode.demarrer();
        mode.basculer();
        ChoiceDialog choix(QStringLiteral("Options"), {QStringLiteral("a"), QStringLiteral("b")});
        QMessageBox alerte(QMessageBox::NoIcon, QStringLiteral("Alerte"), QStringLiteral("Texte"));
        QDialog dialogue;
        dialogue.setWindowTitle(QStringLiteral("Dialogue"));
        auto fixe = fenetreOutil(QRect(10, 10, 300, 200));
        fixe->setFixedSize(300, 200);
        QWidget sansCadre(nullptr, Qt::Window | Qt::FramelessWindowHint);
        sansCadre.resize(200, 200);
        for (QWidget* fenetre : std::initializer_list<QWidget*>{&choix, &alerte, &dialogue, fixe.get(), &sansCadre}) {
            QVERIFY(!PleinEcran::concerne(fenetre));
            activer(fenetre);
            QTest::qWait(20);
            QVERIFY(!fenetre->isFullScreen());
            QVERIFY(fenetre->geometry() != ecran());
            fenetre->hide();
        }
        QCOMPARE(mode.fenetresRetenues(), 0);
        mode.basculer();
    }

    // A window already covering its screen is neither remembered nor touched; a destroyed
    // window is forgotten.
    void dejaPleineEtOubli() {
        PleinEcran mode;
        mode.demarrer();
        mode.basculer();
        auto pleine = fenetreOutil(QRect(0, 0, 200, 200));
        pleine->showFullScreen();
        QTRY_COMPARE(pleine->geometry(), ecran());
        activer(pleine.get());
        QTest::qWait(20);
        QCOMPARE(mode.fenetresRetenues(), 0);
        auto autre = fenetreOutil(QRect(30, 30, 300, 300));
        activer(autre.get());
        QTRY_COMPARE(mode.fenetresRetenues(), 1);
        autre.reset();
        QCOMPARE(mode.fenetresRetenues(), 0);
        mode.basculer();
    }

    // The setting survives a restart: a new mode object starts on, checked, and enlarges the
    // first window to become active. The preferences reset turns it off, once.
    void persistanceEtReinitialisation() {
        {
            PleinEcran premier;
            premier.basculer();
        }
        QSettings brut(QStringLiteral("corvelune"), QStringLiteral("corvelune"));
        QVERIFY(brut.value(QStringLiteral("pleinEcran.actif")).toBool());

        PleinEcran relance;
        QVERIFY(relance.actif());
        QVERIFY(relance.action()->isChecked());
        relance.demarrer();
        const QRect cadre(40, 40, 420, 320);
        auto accueil = fenetreOutil(cadre);
        activer(accueil.get());
        QTRY_COMPARE(accueil->geometry(), ecran());

        EnvironnementTest::courant().annonces().vider();
        relance.reinitialiser();
        QVERIFY(!relance.actif());
        QVERIFY(!relance.action()->isChecked());
        QTRY_COMPARE(accueil->geometry(), cadre);
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{QStringLiteral("Plein écran désactivé")});
        relance.reinitialiser();
        QCOMPARE(EnvironnementTest::courant().annonces().annonces().size(), 1);
        QVERIFY(!relance.actif());
    }

    // F11 in an ordinary window switches the mode through the action it carries, on and off.
    void raccourci() {
        PleinEcran mode;
        mode.demarrer();
        auto fenetre = fenetreOutil(QRect(20, 20, 300, 200));
        fenetre->addAction(mode.action());
        activer(fenetre.get());
        QTest::keyClick(fenetre.get(), Qt::Key_F11);
        QVERIFY(mode.actif());
        QTRY_VERIFY(fenetre->isFullScreen());
        QTest::keyClick(fenetre.get(), Qt::Key_F11);
        QVERIFY(!mode.actif());
        QTRY_VERIFY(!fenetre->isFullScreen());
    }

    // A desktop whose full-screen key is Ctrl+Shift+F (KDE) must not take that key from "Afficher
    // tous les sites": the command keeps F11 and the desktop's other keys, and Ctrl+Shift+F still
    // reaches the site list's command.
    void touchesDuBureau() {
        const QKeySequence majF(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
        const QKeySequence altEntree(Qt::ALT | Qt::Key_Enter);
        const QList<QKeySequence> touches = PleinEcran::touches({majF, altEntree, QKeySequence(Qt::Key_F11)});
        QCOMPARE(touches, (QList<QKeySequence>{QKeySequence(Qt::Key_F11), altEntree}));

        auto fenetre = fenetreOutil(QRect(20, 20, 300, 200));
        QAction plein, tousLesSites;
        plein.setShortcuts(touches);
        tousLesSites.setShortcut(majF);
        fenetre->addAction(&plein);
        fenetre->addAction(&tousLesSites);
        int pleinFois = 0, sitesFois = 0;
        connect(&plein, &QAction::triggered, this, [&] { ++pleinFois; });
        connect(&tousLesSites, &QAction::triggered, this, [&] { ++sitesFois; });
        activer(fenetre.get());
        QTest::keyClick(fenetre.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(sitesFois, 1);
        QTest::keyClick(fenetre.get(), Qt::Key_F11);
        QCOMPARE(pleinFois, 1);
    }
};

CORVELUNE_TEST_MAIN(TestPleinEcran)
#include "tst_pleinecran.moc"

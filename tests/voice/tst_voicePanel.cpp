// The voice panel: keyboard complete, Return validates and Escape stops from either button, a
// close request only asks to stop and the window stays, and it offers no close button.
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "voice/ui/VoicePanel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Each test builds its own panel, waits until its window is exposed, then sends keys or a close
// call and reads the state back. Validation and cancellation are read by polling the panel.
class TestVoicePanel : public QObject {
    Q_OBJECT

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }

    void audit() {
        VoicePanel panneau;
        panneau.afficher();
        QVERIFY(QTest::qWaitForWindowExposed(&panneau));
        panneau.montrer(QStringLiteral("Nom du site"), QStringLiteral("Préparation…"));
        const QStringList problemes = AuditAccessibilite::auditer(&panneau, panneau.boutonOui());
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(u'\n')));
        QCOMPARE(panneau.windowTitle(), QStringLiteral("Ajout vocal d'un site"));
        QVERIFY(!(panneau.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(panneau.windowFlags() & Qt::WindowMinimizeButtonHint));
        // A modal panel would block input to the application's other windows while it is shown.
        QVERIFY(!panneau.isModal());
    }

    void touches() {
        VoicePanel panneau;
        panneau.afficher();
        QVERIFY(QTest::qWaitForWindowExposed(&panneau));
        for (QWidget* bouton : panneau.findChildren<QPushButton*>()) {
            bouton->setFocus();
            QTest::keyClick(bouton, Qt::Key_Return);
            QVERIFY(panneau.prendreValidation());
            // The first read consumes the request, so one Return counts once: true, then false.
            QVERIFY(!panneau.prendreValidation());
        }
        // This Return is deliberately left unread: the next montrer must drop it, or a key pressed
        // for one step would validate the following one.
        QTest::keyClick(panneau.boutonOui(), Qt::Key_Return);
        panneau.montrer(QStringLiteral("Adresse du site"), QStringLiteral("Compris : a.fr"));
        QVERIFY(!panneau.validated());
        QCOMPARE(panneau.heard()->text(), QStringLiteral("Compris : a.fr"));
        // Checked before Escape, so the cancellation below can come only from that key.
        QVERIFY(!panneau.cancelled());
        QTest::keyClick(panneau.boutonOui(), Qt::Key_Escape);
        QVERIFY(panneau.cancelled());
    }

    void fermerDemandeLArret() {
        VoicePanel panneau;
        panneau.afficher();
        QVERIFY(QTest::qWaitForWindowExposed(&panneau));
        // QWidget::close() returns false when the close event is ignored.
        QVERIFY(!panneau.close());
        QVERIFY(panneau.isVisible());
        QVERIFY(panneau.cancelled());
        // Hiding goes through masquer, which must work even though close was just refused.
        panneau.masquer();
        QVERIFY(!panneau.isVisible());
    }
};

CORVELUNE_TEST_MAIN(TestVoicePanel)
#include "tst_voicePanel.moc"

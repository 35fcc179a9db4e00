// The shared accessibility audit reports the faults a blind user would meet (a control with no
// name, a Tab trap, a control Tab never reaches, the wrong initial focus) and passes a sound window.
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/TexteALire.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

class TestAuditAccessibilite : public QObject {
    Q_OBJECT

    // A window with a buddied field, a named list, a long text and a button; `defaut` spoils it.
    static QStringList auditer(const QString& defaut) {
        QWidget fenetre;
        auto* disposition = new QVBoxLayout(&fenetre);
        auto* etiquette = new QLabel(QStringLiteral("Nom"));
        auto* champ = new QLineEdit;
        etiquette->setBuddy(champ);
        auto* liste = new KeyTableView;
        liste->definirLignes({QStringLiteral("Un"), QStringLiteral("Deux")});
        liste->setAccessibleName(QStringLiteral("Nombres"));
        auto* texte = new TexteALire(QStringLiteral("Lire ceci."));
        texte->setAccessibleName(QStringLiteral("Conditions"));
        auto* bouton = new BoutonClavier(QStringLiteral("Fermer"));
        for (QWidget* w : {static_cast<QWidget*>(etiquette), static_cast<QWidget*>(champ), static_cast<QWidget*>(liste),
                           static_cast<QWidget*>(texte), static_cast<QWidget*>(bouton)})
            disposition->addWidget(w);
        QWidget* attendu = champ;
        if (defaut == "champ sans nom")
            etiquette->setBuddy(nullptr);
        if (defaut == "piège") {
            auto* piege = new QPlainTextEdit; // Tab types a tab here
            piege->setAccessibleName(QStringLiteral("Notes"));
            disposition->addWidget(piege);
        }
        if (defaut == "liste muette") {
            liste->setAccessibleName(QString());
            liste->definirLignes({QStringLiteral("Un"), QString()});
        }
        if (defaut == "mauvais focus")
            attendu = bouton;
        if (defaut == "boucle coupée")
            liste->onTab = [] {}; // Tab stays in the list: nothing after it is reached
        fenetre.show();
        fenetre.activateWindow();
        if (!QTest::qWaitForWindowActive(&fenetre))
            return {QStringLiteral("window never active")};
        champ->setFocus();
        return AuditAccessibilite::auditer(&fenetre, attendu);
    }

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }

    void fautes_data() {
        QTest::addColumn<QString>("defaut");
        QTest::addColumn<QString>("probleme"); // a part of the line expected; empty: none
        QTest::newRow("fenêtre saine") << ""
                                       << "";
        QTest::newRow("champ sans nom") << "champ sans nom"
                                        << "QLineEdit has no accessible name";
        QTest::newRow("piège à Tab") << "piège"
                                     << "trapped on QPlainTextEdit";
        QTest::newRow("liste sans nom ni lignes nommées") << "liste muette"
                                                          << "KeyTableView has no accessible name";
        QTest::newRow("mauvais focus initial") << "mauvais focus"
                                               << "initial focus on QLineEdit";
        QTest::newRow("boucle coupée") << "boucle coupée"
                                       << "never reaches TexteALire";
    }
    void fautes() {
        QFETCH(QString, defaut);
        QFETCH(QString, probleme);
        const QStringList problemes = auditer(defaut);
        if (probleme.isEmpty()) {
            QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
            return;
        }
        QVERIFY2(problemes.join(QLatin1Char('\n')).contains(probleme), qPrintable(problemes.join(QLatin1Char('\n'))));
    }
};

CORVELUNE_TEST_MAIN(TestAuditAccessibilite)
#include "tst_auditAccessibilite.moc"

// The shared accessibility audit reports the faults a blind user would meet (a control with no
// name, a Tab trap, a control Tab never reaches, the wrong initial focus, and what the screen
// reader would be told: typed password text, focus events for a list without the keyboard, a
// list that gets the focus without naming its row), a text too pale for partially sighted users,
// and passes a sound window drawn with the program's own colours.
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/FiltreAccessibilite.h"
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

    // A window with a buddied field, a password field, a named list, a long text and a button;
    // `defaut` spoils it. The list's row changes while the field has the keyboard, as a history
    // list does after a calculation.
    static QStringList auditer(const QString& defaut) {
        QWidget fenetre;
        auto* disposition = new QVBoxLayout(&fenetre);
        auto* etiquette = new QLabel(QStringLiteral("Nom"));
        auto* champ = new QLineEdit;
        etiquette->setBuddy(champ);
        auto* etiquetteSecret = new QLabel(QStringLiteral("Mot de passe"));
        auto* secret = new QLineEdit;
        secret->setEchoMode(QLineEdit::Password);
        etiquetteSecret->setBuddy(secret);
        auto* liste = new KeyTableView;
        liste->definirLignes({QStringLiteral("Un"), QStringLiteral("Deux")});
        liste->setAccessibleName(QStringLiteral("Nombres"));
        auto* texte = new TexteALire(QStringLiteral("Lire ceci."));
        texte->setAccessibleName(QStringLiteral("Conditions"));
        auto* bouton = new BoutonClavier(QStringLiteral("Fermer"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{etiquette, champ, etiquetteSecret, secret, liste, texte, bouton})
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
        if (defaut == "nom consigne")
            liste->setAccessibleName(QStringLiteral("Nombres. Entrée pour choisir, Suppr pour retirer, Tabulation "
                                                    "pour revenir au nom."));
        if (defaut == "description consigne")
            champ->setAccessibleDescription(QStringLiteral("Tapez le nom, puis Entrée. Échap efface le nom, "
                                                           "Tabulation va à la liste."));
        if (defaut == "liste décrite")
            liste->setAccessibleDescription(QStringLiteral("Entrée pour choisir, Suppr pour retirer, Tabulation pour "
                                                           "revenir au nom."));
        if (defaut == "mauvais focus")
            attendu = bouton;
        if (defaut == "sans filtre")
            FiltreAccessibilite::retirer(); // what Qt alone tells the screen reader
        if (defaut == "aide pâle") {
            // A help line in the hint colour desktops give, half-transparent black.
            etiquette->setForegroundRole(QPalette::PlaceholderText);
            QPalette pale = etiquette->palette();
            pale.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
            etiquette->setPalette(pale);
        }
        if (defaut == "sélection pâle") {
            QPalette pale = liste->palette();
            pale.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
            liste->setPalette(pale);
        }
        if (defaut == "boucle coupée")
            liste->onTab = [] {}; // Tab stays in the list: nothing after it is reached
        fenetre.show();
        fenetre.activateWindow();
        if (!QTest::qWaitForWindowActive(&fenetre))
            return {QStringLiteral("window never active")};
        champ->setFocus();
        liste->selectionnerLigne(1);
        const QStringList problemes = AuditAccessibilite::auditer(&fenetre, attendu);
        FiltreAccessibilite::installer();
        return problemes;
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
        QTest::newRow("nom fait de consignes") << "nom consigne"
                                               << "KeyTableView has a name of 81 characters";
        QTest::newRow("description lue à chaque focus") << "description consigne"
                                                        << "QLineEdit \"Nom\" has a description of 73 characters";
        QTest::newRow("liste décrite par ses touches") << "liste décrite"
                                                       << "KeyTableView \"Nombres\" has a description of 72 characters";
        QTest::newRow("mauvais focus initial") << "mauvais focus"
                                               << "initial focus on QLineEdit";
        QTest::newRow("aide pâle") << "aide pâle"
                                   << "QLabel \"Nom\": its text (#80000000) reads at 3.";
        QTest::newRow("sélection pâle") << "sélection pâle"
                                        << "KeyTableView \"Nombres\": its selected text (#ffffffff) reads at 3.69:1 "
                                           "on #308cc6";
        QTest::newRow("boucle coupée") << "boucle coupée"
                                       << "never reaches TexteALire";
        QTest::newRow("mot de passe dit en clair")
            << "sans filtre"
            << "password text reaches the screen reader: text inserted on QLineEdit";
        QTest::newRow("focus d'une liste sans clavier") << "sans filtre"
                                                        << "focus event for a control without the keyboard: focus on "
                                                           "KeyTableView \"Nombres\" row 1";
        QTest::newRow("liste muette sur sa ligne") << "sans filtre"
                                                   << "Tab to KeyTableView \"Nombres\" does not tell the screen reader "
                                                      "its current row";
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

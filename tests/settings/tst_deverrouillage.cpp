// The real unlock prompt at launch, driven with keys: the focus starts in the hidden password
// field, a wrong password is refused and asked again, the right one opens the sealed sites,
// Escape quits, and the password is never spoken nor put in an accessible name. The real
// recovery-key dialog shows the key in a read-only field and stays open after copying.

#include "app/widgets/DialoguesFenetres.h"
#include "platform/Dialogues.h"
#include "settings/Coffre.h"
#include "settings/Reglages.h"
#include "support/AuditAccessibilite.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"
#include "support/ReglagesScelles.h"

#include "platform/PressePapiers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kMdp = QStringLiteral("Mon mot de passe");
}

class TestDeverrouillage : public QObject {
    Q_OBJECT

    QTemporaryDir m_racine;

    Reglages::Emplacements emplacements() const {
        Reglages::Emplacements e;
        e.dossier = m_racine.filePath(QStringLiteral("corvelune"));
        e.ancienDossier = m_racine.filePath(QStringLiteral("ancien"));
        return e;
    }

private slots:
    void initTestCase() {
        definirIterationsPbkdf2(1000);
        // Settings with a password and sealed sites, made through the creation flow.
        Reglages reglages(emplacements());
        Configuration c;
        c.sites = {{QStringLiteral("Le Monde"), QStringLiteral("https://www.lemonde.fr")}};
        QVERIFY(creerReglagesScelles(reglages, kMdp, c));
        QVERIFY(!lireConfiguration(reglages.cheminFichier())->coffre.isEmpty());
        EnvironnementTest::courant().reinitialiser();
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
    }

    void init() { EnvironnementTest::courant().reinitialiser(); }

    void mauvaisPuisBonMotDePasse() {
        Reglages reglages(emplacements());
        PiloteDialogues pilote;
        QLineEdit* champ = nullptr;
        QStringList problemes;
        pilote
            .apres([&](QWidget* d) {
                champ = qobject_cast<QLineEdit*>(PiloteDialogues::focus(d));
                QVERIFY(champ);
                QCOMPARE(champ->echoMode(), QLineEdit::Password);
                QCOMPARE(champ->accessibleName(), QStringLiteral("Mot de passe"));
                PiloteDialogues::taper(d, QStringLiteral("faux mot de passe"));
                problemes << AuditAccessibilite::auditer(d, champ);
                PiloteDialogues::touche(d, Qt::Key_Return);
            })
            .apres([](QWidget* d) { PiloteDialogues::touche(d, Qt::Key_Return); }) // "Mot de passe incorrect"
            .apres([](QWidget* d) {
                PiloteDialogues::taper(d, kMdp);
                PiloteDialogues::touche(d, Qt::Key_Return);
            });
        QVERIFY(reglages.chargerConfiguration());
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres().value(1), QStringLiteral("Mot de passe incorrect"));
        QCOMPARE(reglages.config.sites.size(), 1);
        QCOMPARE(reglages.config.sites.first().name, QStringLiteral("Le Monde"));
        for (const QString& annonce : EnvironnementTest::courant().annonces().annonces())
            QVERIFY2(!annonce.contains(kMdp) && !annonce.contains(QStringLiteral("faux mot")), qPrintable(annonce));
        // The unlock prompt passes the shared audit, typed password included.
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
        for (const EvenementAccessible& e : EnregistreurAccessibilite::evenements())
            QVERIFY2(!e.texte.contains(QStringLiteral("faux")), qPrintable(EnregistreurAccessibilite::decrire(e)));
    }

    void echapQuitte() {
        Reglages reglages(emplacements());
        PiloteDialogues pilote;
        pilote.apres([](QWidget* d) {
            PiloteDialogues::taper(d, kMdp);
            PiloteDialogues::touche(d, Qt::Key_Escape);
        });
        QVERIFY(!reglages.chargerConfiguration());
        VERIFIER_PILOTE(pilote);
        QVERIFY(!reglages.cleCoffre);
        QVERIFY(reglages.config.sites.isEmpty());
    }

    void dialogueDeLaCle() {
        const QString cle = QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV");
        Reglages reglages(emplacements());
        PiloteDialogues pilote;
        QStringList problemes;
        pilote
            .apres([&](QWidget* d) {
                auto* champ = qobject_cast<QLineEdit*>(PiloteDialogues::focus(d));
                QVERIFY(champ);
                QVERIFY(champ->isReadOnly());
                problemes = AuditAccessibilite::auditer(d, champ);
                QCOMPARE(champ->text(), cle);
                QVERIFY(!champ->accessibleName().contains(cle));
                for (auto* bouton : d->findChildren<QAbstractButton*>())
                    if (bouton->text() == QStringLiteral("Copier la clé"))
                        bouton->setFocus();
                PiloteDialogues::touche(d, Qt::Key_Return);
            })
            .apres([](QWidget* d) { PiloteDialogues::touche(d, Qt::Key_Return); });
        reglages.afficherCleRecuperation(cle);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres(), QStringList({"Clé de récupération", "Clé de récupération"}));
        QCOMPARE(PressePapiers::courant().texte(), cle);
        const QStringList annonces = EnvironnementTest::courant().annonces().annonces();
        QVERIFY(annonces.contains(QStringLiteral("Clé de récupération copiée.")));
        for (const QString& annonce : annonces)
            QVERIFY2(!annonce.contains(cle), qPrintable(annonce));
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(QLatin1Char('\n'))));
    }
};

CORVELUNE_TEST_MAIN(TestDeverrouillage)
#include "tst_deverrouillage.moc"

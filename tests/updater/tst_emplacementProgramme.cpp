// Which folders the program may replace: the installer's own folder holding nothing but the
// program, all of it the user's; never a shared prefix, a folder with anything else in it, links,
// devices, or someone else's files.
#include "OutilsMiseAJour.h"
#include "support/EnvironnementTest.h"
#include "updater/EmplacementProgramme.h"
#include "updater/ScriptInstallation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestEmplacementProgramme : public QObject {
    Q_OBJECT

    // Applies one change to the install folder `d`: "f:path" a file, "d:path" a folder, "l:path" a
    // link to the folder's parent, "p:path" a pipe, "-:path" removes a file, "o:path" gives the
    // path to another user, "m:path" makes a folder read-only for its owner.
    static bool appliquer(const QString& d, const QString& changement) {
        const QString chemin = d + QLatin1Char('/') + changement.mid(2);
        const QByteArray brut = QFile::encodeName(chemin);
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        switch (changement.at(0).toLatin1()) {
        case 'f': {
            QFile fichier(chemin);
            return fichier.open(QIODevice::WriteOnly) && fichier.write("x") == 1;
        }
        case 'd':
            return QDir().mkpath(chemin);
        case 'l':
            return QFile::link(QFileInfo(d).absolutePath(), chemin);
        case 'p':
            return ::mkfifo(brut.constData(), 0600) == 0;
        case '-':
            return QFile::remove(chemin);
        case 'o':
            return ::lchown(brut.constData(), 65534, 65534) == 0;
        case 'm':
            return ::chmod(brut.constData(), 0555) == 0;
        }
        return false;
    }

private slots:
    void init() { EnvironnementTest::courant().reinitialiser(); }

    void seulementLeProgramme_data() {
        QTest::addColumn<QStringList>("changements");
        QTest::addColumn<bool>("attendu");
        const QStringList complet{"f:lib/corvelune/pdf.so", "f:lib/corvelune/ocr/donnees",
                                  "f:share/applications/corvelune.desktop",
                                  "f:share/icons/hicolor/scalable/apps/corvelune.svg", "f:share/corvelune/outils.zip"};
        QTest::newRow("le dossier de l’installateur") << QStringList() << true;
        QTest::newRow("avec modules, menu, icône et données") << complet << true;
        QTest::newRow("sans la marque de l’installateur") << QStringList{"-:.installation-corvelune"} << false;
        QTest::newRow("sans manifeste") << QStringList{"-:manifest.json"} << false;
        QTest::newRow("sans programme") << QStringList{"-:bin/corvelune"} << false;
        QTest::newRow("un fichier de plus") << QStringList{"f:notes.txt"} << false;
        QTest::newRow("un autre programme") << QStringList{"f:bin/autre"} << false;
        QTest::newRow("les trousseaux d’un préfixe") << QStringList{"f:share/keyrings/login.keyring"} << false;
        QTest::newRow("l’entrée d’un autre programme") << QStringList{"f:share/applications/autre.desktop"} << false;
        QTest::newRow("une autre icône") << QStringList{"f:share/icons/hicolor/scalable/apps/autre.svg"} << false;
        QTest::newRow("un dossier vide de plus") << QStringList{"d:include"} << false;
        QTest::newRow("un lien parmi les modules") << QStringList{"l:lib/corvelune/lien"} << false;
        QTest::newRow("le programme en lien") << QStringList{"-:bin/corvelune", "l:bin/corvelune"} << false;
        QTest::newRow("un tube parmi les données") << QStringList{"p:share/corvelune/tube"} << false;
        QTest::newRow("un nom à saut de ligne") << QStringList{"f:bin\n./manifest.json"} << false;
        QTest::newRow("un dossier en lecture seule") << (complet + QStringList{"m:lib/corvelune"}) << false;
        if (::geteuid() == 0) {
            QTest::newRow("le dossier d’un autre") << QStringList{"o:"} << false;
            QTest::newRow("un module d’un autre") << (complet + QStringList{"o:lib/corvelune/pdf.so"}) << false;
            QTest::newRow("un dossier d’un autre") << (complet + QStringList{"o:share/corvelune"}) << false;
        }
    }
    void seulementLeProgramme() {
        QFETCH(QStringList, changements);
        QFETCH(bool, attendu);
        // A quote and a space in the path: the shell check must name it exactly.
        static int numero = 0;
        const QString dossier =
            EnvironnementTest::courant().racine() + QStringLiteral("/bac l'été %1/corvelune-programme").arg(++numero);
        installerProgramme(dossier, QStringLiteral("1.0"), QStringLiteral("id"));
        for (const QString& changement : changements)
            QVERIFY2(appliquer(dossier, changement), qPrintable(changement));
        QCOMPARE(EmplacementProgramme::seulementLeProgramme(dossier), attendu);
        QCOMPARE(EmplacementProgramme::peutSeRemplacer(dossier), attendu);
        // The script's own check, before it moves anything, gives the same answer.
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("DOSSIER=") + ScriptInstallation::citer(dossier) + "; " +
                                            EmplacementProgramme::conditionShell("DOSSIER")});
        QVERIFY(sh.waitForFinished(10000));
        QCOMPARE(sh.readAllStandardError(), QByteArray());
        QCOMPARE(sh.exitCode() == 0, attendu);
        ::chmod(QFile::encodeName(dossier + QStringLiteral("/lib/corvelune")).constData(), 0755);
    }

    // The folder reached through a link is not the folder itself: a link is never replaced.
    void dossierEnLien() {
        const QString bac = EnvironnementTest::courant().racine() + QStringLiteral("/bac lien");
        installerProgramme(bac + QStringLiteral("/vrai"), QStringLiteral("1.0"), QStringLiteral("id"));
        QVERIFY(QFile::link(bac + QStringLiteral("/vrai"), bac + QStringLiteral("/lien")));
        QVERIFY(EmplacementProgramme::seulementLeProgramme(bac + QStringLiteral("/vrai")));
        QVERIFY(!EmplacementProgramme::seulementLeProgramme(bac + QStringLiteral("/lien")));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestEmplacementProgramme)
#include "tst_emplacementProgramme.moc"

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

    QByteArray m_donnees; // XDG_DATA_HOME as the test environment set it

private slots:
    void initTestCase() { m_donnees = qgetenv("XDG_DATA_HOME"); }
    void init() { EnvironnementTest::courant().reinitialiser(); }
    void cleanup() { qputenv("XDG_DATA_HOME", m_donnees); }

    void seulementLeProgramme_data() {
        QTest::addColumn<QStringList>("changements");
        QTest::addColumn<bool>("aLaDestination"); // the installer's own place, $XDG_DATA_HOME/corvelune-programme
        QTest::addColumn<bool>("attendu");
        const QStringList complet{"f:lib/corvelune/pdf.so", "f:lib/corvelune/ocr/donnees",
                                  "f:share/applications/corvelune.desktop",
                                  "f:share/icons/hicolor/scalable/apps/corvelune.svg", "f:share/corvelune/outils.zip"};
        // What the installer made before it wrote a mark, or what an update by such a version left.
        const QStringList anterieur{"-:.installation-corvelune", "f:lib/corvelune/pdf.so",
                                    "f:share/icons/corvelune.svg", "f:share/corvelune/outils.zip"};
        const QStringList sansMarque{"-:.installation-corvelune"};
        QTest::newRow("le dossier de l’installateur") << QStringList() << false << true;
        QTest::newRow("avec modules, menu, icône et données") << complet << false << true;
        QTest::newRow("avec l’icône d’une version antérieure")
            << QStringList{"f:share/icons/corvelune.svg"} << false << true;
        QTest::newRow("sans la marque de l’installateur") << sansMarque << false << false;
        QTest::newRow("ailleurs, installé par une version antérieure") << anterieur << false << false;
        QTest::newRow("à sa place, sans marque") << (complet + sansMarque) << true << true;
        QTest::newRow("à sa place, installé par une version antérieure") << anterieur << true << true;
        QTest::newRow("à sa place, sans marque, un fichier de plus")
            << (anterieur + QStringList{"f:share/keyrings/login.keyring"}) << true << false;
        QTest::newRow("à sa place, sans marque ni manifeste")
            << (anterieur + QStringList{"-:manifest.json"}) << true << false;
        QTest::newRow("à sa place, la marque en lien")
            << (sansMarque + QStringList{"l:.installation-corvelune"}) << true << false;
        QTest::newRow("sans manifeste") << QStringList{"-:manifest.json"} << false << false;
        QTest::newRow("sans programme") << QStringList{"-:bin/corvelune"} << false << false;
        QTest::newRow("un fichier de plus") << QStringList{"f:notes.txt"} << false << false;
        QTest::newRow("un autre programme") << QStringList{"f:bin/autre"} << false << false;
        QTest::newRow("les trousseaux d’un préfixe") << QStringList{"f:share/keyrings/login.keyring"} << false << false;
        QTest::newRow("l’entrée d’un autre programme")
            << QStringList{"f:share/applications/autre.desktop"} << false << false;
        QTest::newRow("une autre icône") << QStringList{"f:share/icons/hicolor/scalable/apps/autre.svg"} << false
                                         << false;
        QTest::newRow("un dossier vide de plus") << QStringList{"d:include"} << false << false;
        QTest::newRow("un lien parmi les modules") << QStringList{"l:lib/corvelune/lien"} << false << false;
        QTest::newRow("le programme en lien") << QStringList{"-:bin/corvelune", "l:bin/corvelune"} << false << false;
        QTest::newRow("un tube parmi les données") << QStringList{"p:share/corvelune/tube"} << false << false;
        QTest::newRow("un nom à saut de ligne") << QStringList{"f:bin\n./manifest.json"} << false << false;
        QTest::newRow("un dossier en lecture seule") << (complet + QStringList{"m:lib/corvelune"}) << false << false;
        if (::geteuid() == 0) {
            QTest::newRow("le dossier d’un autre") << QStringList{"o:"} << false << false;
            QTest::newRow("un module d’un autre")
                << (complet + QStringList{"o:lib/corvelune/pdf.so"}) << false << false;
            QTest::newRow("un dossier d’un autre") << (complet + QStringList{"o:share/corvelune"}) << false << false;
            QTest::newRow("à sa place, sans marque, le dossier d’un autre")
                << (anterieur + QStringList{"o:"}) << true << false;
        }
    }
    void seulementLeProgramme() {
        QFETCH(QStringList, changements);
        QFETCH(bool, aLaDestination);
        QFETCH(bool, attendu);
        // A quote and a space in the path: the shell check must name it exactly.
        static int numero = 0;
        const QString bac = EnvironnementTest::courant().racine() + QStringLiteral("/bac l'été %1").arg(++numero);
        if (aLaDestination)
            qputenv("XDG_DATA_HOME", QFile::encodeName(bac));
        const QString dossier = bac + QStringLiteral("/corvelune-programme");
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

    // The folder reached through a link is not the folder itself: a link is never replaced, and
    // the folder a link at the installer's place leads to is not at that place.
    void dossierEnLien() {
        const QString bac = EnvironnementTest::courant().racine() + QStringLiteral("/bac lien");
        installerProgramme(bac + QStringLiteral("/vrai"), QStringLiteral("1.0"), QStringLiteral("id"));
        QVERIFY(QFile::link(bac + QStringLiteral("/vrai"), bac + QStringLiteral("/lien")));
        QVERIFY(EmplacementProgramme::seulementLeProgramme(bac + QStringLiteral("/vrai")));
        QVERIFY(!EmplacementProgramme::seulementLeProgramme(bac + QStringLiteral("/lien")));

        QVERIFY(QFile::remove(bac + QStringLiteral("/vrai/") + EmplacementProgramme::kMarqueur));
        const QString destination = EmplacementProgramme::destinationInstallateur();
        QCOMPARE(destination, QFileInfo(QString::fromLocal8Bit(m_donnees)).canonicalFilePath() +
                                  QStringLiteral("/corvelune-programme"));
        QVERIFY(QFile::link(bac + QStringLiteral("/vrai"), destination));
        QVERIFY(!EmplacementProgramme::seulementLeProgramme(destination));
        QVERIFY(!EmplacementProgramme::seulementLeProgramme(bac + QStringLiteral("/vrai")));
        QVERIFY(QFile::remove(destination));
        // Its parent reached through a link is the same place.
        QVERIFY(QDir().rename(bac + QStringLiteral("/vrai"), destination));
        QVERIFY(QFile::link(QString::fromLocal8Bit(m_donnees), bac + QStringLiteral("/donnees")));
        QVERIFY(EmplacementProgramme::seulementLeProgramme(bac + QStringLiteral("/donnees/corvelune-programme")));
        QVERIFY(QDir(destination).removeRecursively());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestEmplacementProgramme)
#include "tst_emplacementProgramme.moc"

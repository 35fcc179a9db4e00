// The install script, run for real by /bin/sh in a sandbox whose paths hold a space and a quote:
// it waits for the program to end, swaps the folders, starts the program at its usual place
// and removes its working folder; when the new folder is missing it keeps the old one.
#include "OutilsMiseAJour.h"
#include "support/EnvironnementTest.h"
#include "updater/ScriptInstallation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

class TestScriptInstallation : public QObject {
    Q_OBJECT

    QString m_bac;

    // A stub program that adds which version it is, and its arguments, to the marker file, then
    // exits with `statut`.
    QByteArray programme(const QString& version, int statut = 0) const {
        return "#!/bin/sh\necho " + version.toUtf8() + " \"$@\" >> " +
               ScriptInstallation::citer(m_bac + QStringLiteral("/marqueur")).toUtf8() + "\nexit " +
               QByteArray::number(statut) + "\n";
    }

    static QByteArray lire(const QString& chemin) {
        QFile fichier(chemin);
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    }

private slots:
    void init() {
        static int numero = 0;
        m_bac = EnvironnementTest::courant().racine() + QStringLiteral("/l'atelier de test %1").arg(++numero);
        QDir().mkpath(m_bac);
    }

    void citer_data() {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("cite");
        QTest::newRow("simple") << "/a/b"
                                << "'/a/b'";
        QTest::newRow("espace") << "/a b"
                                << "'/a b'";
        QTest::newRow("apostrophe") << "/l'a"
                                    << "'/l'\\''a'";
        QTest::newRow("dollar et guillemets") << "/$HOME/\"x\"/`id`"
                                              << "'/$HOME/\"x\"/`id`'";
    }
    void citer() {
        QFETCH(QString, chemin);
        QFETCH(QString, cite);
        QCOMPARE(ScriptInstallation::citer(chemin), cite);
    }

    // The new folder starts; it is missing; it is there but its program ends at once in error,
    // so the old one goes back in place and is started with word of it.
    void echange_data() {
        QTest::addColumn<bool>("nouvellePresente");
        QTest::addColumn<int>("statutNouvelle");
        QTest::addColumn<QByteArray>("marques");
        QTest::addColumn<QByteArray>("versionFinale");
        QTest::newRow("nouvelle version") << true << 0 << QByteArray("nouvelle\n") << QByteArray("1.1");
        QTest::newRow("nouvelle absente") << false << 0 << QByteArray("ancienne\n") << QByteArray("1.0");
        QTest::newRow("nouvelle ne démarre pas")
            << true << 1 << QByteArray("nouvelle\nancienne --mise-a-jour-non-demarree\n") << QByteArray("1.0");
    }
    void echange() {
        QFETCH(bool, nouvellePresente);
        QFETCH(int, statutNouvelle);
        QFETCH(QByteArray, marques);
        QFETCH(QByteArray, versionFinale);
        const QString ancienne = m_bac + QStringLiteral("/corvelune 'programme'");
        const QString temporaire = m_bac + QStringLiteral("/.corvelune-mise-a-jour-abc123");
        const QString nouvelle = temporaire + QStringLiteral("/contenu/corvelune");
        installerProgramme(ancienne, QStringLiteral("1.0"), QStringLiteral("id"),
                           programme(QStringLiteral("ancienne")));
        if (nouvellePresente)
            installerProgramme(nouvelle, QStringLiteral("1.1"), QStringLiteral("id"),
                               programme(QStringLiteral("nouvelle"), statutNouvelle));
        else
            QDir().mkpath(temporaire);
        // Siblings, one of them sharing the install folder's name as a prefix.
        installerProgramme(ancienne + QStringLiteral("-copie"), QStringLiteral("0.9"), QStringLiteral("id"));
        QDir().mkpath(m_bac + QStringLiteral("/autre"));
        QFile(ancienne + QStringLiteral(".ancienne-version-non")).open(QIODevice::WriteOnly);
        const QStringList voisins = arborescence(ancienne + QStringLiteral("-copie"));

        QProcess attente;
        attente.start(QStringLiteral("sleep"), {QStringLiteral("1")});
        QVERIFY(attente.waitForStarted());
        const QString script = temporaire + QStringLiteral("/installer.sh");
        QFile fichier(script);
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(ScriptInstallation::texte(attente.processId(), ancienne, nouvelle, temporaire).toUtf8());
        fichier.close();

        QElapsedTimer chrono;
        chrono.start();
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {script});
        QVERIFY(shell.waitForStarted());
        QTest::qWait(300);
        QCOMPARE(shell.state(), QProcess::Running); // still waiting for the program to end
        QVERIFY(!QFileInfo::exists(m_bac + QStringLiteral("/marqueur")));
        QVERIFY(attente.waitForFinished(5000));
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
        QVERIFY(chrono.elapsed() >= 700);

        QTRY_COMPARE(lire(m_bac + QStringLiteral("/marqueur")), marques);
        QVERIFY(!QFileInfo::exists(temporaire));
        QVERIFY(!QFileInfo::exists(ancienne + QStringLiteral(".ancienne-version")));
        QCOMPARE(versionInstallee(ancienne), versionFinale);
        QCOMPARE(lire(ancienne + QStringLiteral("/bin/corvelune")),
                 programme(versionFinale == "1.1" ? QStringLiteral("nouvelle") : QStringLiteral("ancienne"),
                           versionFinale == "1.1" ? statutNouvelle : 0));
        QCOMPARE(arborescence(ancienne + QStringLiteral("-copie")), voisins);
        QVERIFY(QFileInfo(m_bac + QStringLiteral("/autre")).isDir());
        QVERIFY(QFileInfo::exists(ancienne + QStringLiteral(".ancienne-version-non")));
        QCOMPARE(QDir(m_bac).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
    }

private:
    static QByteArray versionInstallee(const QString& dossier) {
        const QByteArray manifeste = lire(dossier + QStringLiteral("/manifest.json"));
        const qsizetype debut = manifeste.indexOf("\"version\": \"") + 12;
        return manifeste.mid(debut, manifeste.indexOf('"', debut) - debut);
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestScriptInstallation)
#include "tst_scriptInstallation.moc"

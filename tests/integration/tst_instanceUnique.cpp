// A second corvelune started while one runs says so, aloud and on its error output, and ends.
#include "platform/VerrouInstance.h"
#include "support/EnvironnementTest.h"

#include <QFile>
#include <QProcess>

class TestInstanceUnique : public QObject {
    Q_OBJECT

private slots:
    void secondLancementRefuse() {
        VerrouInstance premiere;
        QVERIFY(premiere.prendre(0));

        const QString annonces = EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
        QProcess seconde;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("CORVELUNE_ANNONCES"), annonces);
        environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No speech daemon may be started or reached from a test.
        environnement.insert(QStringLiteral("SPEECHD_ADDRESS"),
                             QStringLiteral("unix_socket:") + EnvironnementTest::courant().racine() +
                                 QStringLiteral("/aucun/speechd.sock"));
        seconde.setProcessEnvironment(environnement);
        seconde.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
        QVERIFY(seconde.waitForFinished(20000));
        QCOMPARE(seconde.exitStatus(), QProcess::NormalExit);
        QCOMPARE(seconde.exitCode(), 1);
        QVERIFY(QString::fromUtf8(seconde.readAllStandardError()).contains(QStringLiteral("corvelune est déjà ouvert.")));

        QFile fichier(annonces);
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(fichier.readAll()), QStringLiteral("corvelune est déjà ouvert.\n"));
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestInstanceUnique)
#include "tst_instanceUnique.moc"

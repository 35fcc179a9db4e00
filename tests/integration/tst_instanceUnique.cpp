// The program as launched: a second instance says so, aloud and on its error output, and ends;
// the end of the session quits through the program's own quit path, even inside a dialog.
#include "platform/VerrouInstance.h"
#include "support/EnvironnementTest.h"

#include <QFile>
#include <QProcess>

#include <csignal>

namespace {
QProcessEnvironment environnementProgramme(const QString& annonces) {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("CORVELUNE_ANNONCES"), annonces);
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environnement.insert(QStringLiteral("CORVELUNE_SANS_ECRAN_DEMARRAGE"), QStringLiteral("1"));
    // No speech daemon may be started or reached from a test.
    environnement.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") +
                                                              EnvironnementTest::courant().racine() +
                                                              QStringLiteral("/aucun/speechd.sock"));
    return environnement;
}

QString lire(const QString& chemin) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
}
} // namespace

class TestInstanceUnique : public QObject {
    Q_OBJECT

private slots:
    void secondLancementRefuse() {
        VerrouInstance premiere;
        QVERIFY(premiere.prendre(0));

        const QString annonces = EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
        QProcess seconde;
        seconde.setProcessEnvironment(environnementProgramme(annonces));
        seconde.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
        QVERIFY(seconde.waitForFinished(20000));
        QCOMPARE(seconde.exitStatus(), QProcess::NormalExit);
        QCOMPARE(seconde.exitCode(), 1);
        QVERIFY(QString::fromUtf8(seconde.readAllStandardError()).contains(QStringLiteral("corvelune est déjà ouvert.")));

        QCOMPARE(lire(annonces), QStringLiteral("corvelune est déjà ouvert.\n"));
    }

    void finDeSessionDansUnDialogue() {
        const QString annonces = EnvironnementTest::courant().racine() + QStringLiteral("/fin.txt");
        QProcess programme;
        programme.setProcessEnvironment(environnementProgramme(annonces));
        programme.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
        QVERIFY(programme.waitForStarted(10000));
        // First launch: the language list is open, modal.
        QTRY_VERIFY_WITH_TIMEOUT(lire(annonces).contains(QStringLiteral("Choose your language")), 20000);
        ::kill(static_cast<pid_t>(programme.processId()), SIGTERM);
        QVERIFY(programme.waitForFinished(20000));
        QCOMPARE(programme.exitStatus(), QProcess::NormalExit);
        QVERIFY2(programme.exitCode() == 0, programme.readAllStandardError().right(3000).constData());
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestInstanceUnique)
#include "tst_instanceUnique.moc"

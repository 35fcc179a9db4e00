// The program as launched: a second instance says so, aloud and on its error output, and ends (a
// data folder it cannot write is said as such);
// the end of the session quits through the program's own quit path, even inside a dialog.
#include "platform/VerrouInstance.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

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
    environnement.insert(QStringLiteral("SPEECHD_CMD"),
                         EnvironnementTest::courant().racine() + QStringLiteral("/aucun/speech-dispatcher"));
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
        QCOMPARE(premiere.prendre(0), VerrouInstance::Resultat::Pris);

        const QString annonces = EnvironnementTest::courant().racine() + QStringLiteral("/annonces.txt");
        QProcess seconde;
        seconde.setProcessEnvironment(environnementProgramme(annonces));
        seconde.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
        QVERIFY(seconde.waitForFinished(20000));
        QCOMPARE(seconde.exitStatus(), QProcess::NormalExit);
        QCOMPARE(seconde.exitCode(), 1);
        QVERIFY(
            QString::fromUtf8(seconde.readAllStandardError()).contains(QStringLiteral("corvelune est déjà ouvert.")));

        QCOMPARE(lire(annonces), QStringLiteral("corvelune est déjà ouvert.\n"));
        // The record of what was said names the user's sites: private from its first byte.
        QCOMPARE(modeFichier(annonces), 0600);
    }

    // A data folder that cannot be written is said as such, with its path and the system's
    // reason, never as "already open".
    void dossierDeDonneesImpossible_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("raison");
        QTest::newRow("un fichier à la place")
            << "fichier" << QString::fromLocal8Bit(std::strerror(ENOTDIR)) + QLatin1Char('.');
        QTest::newRow("dossier en lecture seule")
            << "lecture seule" << QStringLiteral("Vous n’avez pas le droit d’écrire à cet endroit.");
    }
    void dossierDeDonneesImpossible() {
        QFETCH(QString, obstacle);
        QFETCH(QString, raison);
        const QString racine = EnvironnementTest::courant().racine() + QStringLiteral("/bloque-") + obstacle;
        const QString donnees = racine + QStringLiteral("/donnees");
        QDir().mkpath(racine);
        if (obstacle == QLatin1String("fichier")) {
            ecrireFichier(donnees, "pas un dossier");
        } else {
            if (::geteuid() == 0)
                QSKIP("the administrator may write anywhere");
            QDir().mkpath(donnees);
            QFile::setPermissions(donnees, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        const QString annonces = racine + QStringLiteral("/annonces.txt");
        QProcessEnvironment environnement = environnementProgramme(annonces);
        environnement.insert(QStringLiteral("XDG_DATA_HOME"), donnees);
        QProcess programme;
        programme.setProcessEnvironment(environnement);
        programme.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
        QVERIFY(programme.waitForFinished(20000));
        QFile::setPermissions(donnees, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(programme.exitCode(), 1);
        const QString attendu =
            QStringLiteral("corvelune ne peut pas écrire dans son dossier de données %1/corvelune. %2")
                .arg(donnees, raison);
        QVERIFY2(QString::fromUtf8(programme.readAllStandardError()).contains(attendu), qPrintable(attendu));
        QCOMPARE(lire(annonces), attendu + QLatin1Char('\n'));
    }

    // The program as launched: a settings file an older copy left 0644 is 0600 by the time the
    // first question is asked; a folder that belongs to another account is named aloud and on
    // the error output, and nothing in it is read (no question about the sites it holds) or
    // written (not even the lock). The user defaults' folder holds the stored language: when it
    // is refused, the refusal is said in the system's language.
    void dossiersAuLancement_data() {
        QTest::addColumn<QString>("refuse"); // "", "programme" or "reglages"
        QTest::addColumn<QStringList>("locale"); // the system's locale variables
        QTest::addColumn<QString>("attendu");
        const QString francais = QStringLiteral(
            "Démarrage impossible. Le dossier %1 appartient à un autre compte. Pour protéger vos sites et vos "
            "réglages, corvelune ne l’ouvre pas et s’arrête. Rendez-le à votre compte, ou déplacez-le ailleurs, "
            "puis relancez corvelune.\n");
        const QStringList anglais{QStringLiteral("LANG=en_US.UTF-8")};
        QTest::newRow("réglages laissés ouverts") << "" << anglais << "";
        QTest::newRow("dossier du programme à un autre compte") << "programme" << anglais << francais;
        QTest::newRow("dossier des réglages à un autre compte, système en anglais")
            << "reglages" << anglais
            << "Cannot start. The folder %1 belongs to another account. To protect your sites and settings, "
               "corvelune does not open it and stops. Give it back to your account, or move it somewhere else, "
               "then start corvelune again.\n";
        QTest::newRow("dossier des réglages à un autre compte, système en japonais")
            << "reglages" << QStringList{QStringLiteral("LANG=ja_JP.UTF-8")}
            << "Cannot start. The folder %1 belongs to another account. To protect your sites and settings, "
               "corvelune does not open it and stops. Give it back to your account, or move it somewhere else, "
               "then start corvelune again.\n";
        // A desktop in German over an English locale, as its language settings leave it.
        QTest::newRow("dossier des réglages à un autre compte, langue du bureau en allemand")
            << "reglages" << QStringList{QStringLiteral("LANGUAGE=de_DE:en"), QStringLiteral("LANG=en_US.UTF-8")}
            << "Start nicht möglich. Der Ordner %1 gehört einem anderen Konto. Um Ihre Websites und Einstellungen zu "
               "schützen, öffnet corvelune diesen Speicherort nicht und wird beendet. Weisen Sie ihn wieder Ihrem "
               "Konto zu oder verschieben Sie ihn an einen anderen Ort, und starten Sie corvelune dann erneut.\n";
    }
    void dossiersAuLancement() {
        QFETCH(QString, refuse);
        QFETCH(QStringList, locale);
        QFETCH(QString, attendu);
        if (!refuse.isEmpty() && ::geteuid() != 0)
            QSKIP("only the administrator can give a folder to another account");
        const QString racine =
            EnvironnementTest::courant().racine() + QStringLiteral("/") + QString::fromUtf8(QTest::currentDataTag());
        const QString programme = racine + QStringLiteral("/donnees/corvelune");
        const QString configuration = programme + QStringLiteral("/configuration.json");
        const QString defauts = racine + QStringLiteral("/config/corvelune");
        const QByteArray contenu =
            R"({"sans_mot_de_passe": true, "sites": [{"name": "Banque", "url": "https://banque.fr"}]})";
        ecrireFichier(configuration, contenu);
        // French is stored: a refused folder's language is never used.
        ecrireFichier(defauts + QStringLiteral("/corvelune.conf"), "[General]\ncorvelune.langue=fr\n");
        QFile::setPermissions(configuration, QFile::Permissions(0x6644));
        QFile::setPermissions(programme, QFile::Permissions(0x7777));
        const QString cible = refuse == QLatin1String("programme") ? programme : defauts;
        if (!refuse.isEmpty())
            QVERIFY(::chown(QFile::encodeName(cible).constData(), 65534, 65534) == 0);
        const int modeAvant = modeFichier(cible);
        const QString annonces = racine + QStringLiteral("/annonces.txt");
        QProcessEnvironment environnement = environnementProgramme(annonces);
        environnement.insert(QStringLiteral("XDG_DATA_HOME"), racine + QStringLiteral("/donnees"));
        environnement.insert(QStringLiteral("XDG_CONFIG_HOME"), racine + QStringLiteral("/config"));
        for (const char* variable : {"LC_ALL", "LANGUAGE", "LC_MESSAGES", "LANG"})
            environnement.remove(QString::fromLatin1(variable));
        for (const QString& variable : std::as_const(locale))
            environnement.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        QProcess lance;
        lance.setProcessEnvironment(environnement);
        lance.start(QStringLiteral(CORVELUNE_PROGRAMME), {});
        QVERIFY(lance.waitForStarted(10000));
        // The first dialog, whichever it is, comes after the check.
        QTRY_VERIFY_WITH_TIMEOUT(!lire(annonces).isEmpty(), 20000);
        const QString dit = lire(annonces);
        lance.kill();
        lance.waitForFinished(10000);
        if (refuse.isEmpty()) {
            QCOMPARE(modeFichier(programme), 0700);
            QCOMPARE(modeFichier(configuration), 0600);
            return;
        }
        attendu = attendu.arg(cible);
        QCOMPARE(dit, attendu);
        QVERIFY(
            QString::fromUtf8(lance.readAllStandardError()).contains(attendu.mid(attendu.indexOf('.') + 2).trimmed()));
        QCOMPARE(lireFichier(configuration), contenu);
        QCOMPARE(modeFichier(cible), modeAvant);
        QVERIFY(!QFile::exists(programme + QStringLiteral("/corvelune.lock")));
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

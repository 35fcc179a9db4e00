// The install script, run for real by /bin/sh in a sandbox whose paths hold a space and a quote,
// with stand-in programs: the new version is kept only once it has shown its first window; one
// that hangs, crashes or ends without a window is stopped and the old one comes back whole and
// says so; another instance holding the lock is no failure; and the script killed at any step
// leaves a whole program at the usual place, with the old copy kept until the new one has started.
#include "OutilsMiseAJour.h"
#include "support/EnvironnementTest.h"
#include "updater/EmplacementProgramme.h"
#include "updater/ScriptInstallation.h"
#include "updater/ui/MiseAJour.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kMarque = QString::fromLatin1(ScriptInstallation::kMarqueNonDemarree);
// The real program's own: its folder exchange recognises copies of itself only.
const QString kIdentifiant = QStringLiteral(CORVELUNE_IDENTIFIANT);

// Every path under a folder with its content ("/" for a folder), the mark aside.
QMap<QString, QByteArray> contenu(const QString& dossier) {
    QMap<QString, QByteArray> resultat;
    for (const QString& chemin : arborescence(dossier)) {
        const QString complet = dossier + QLatin1Char('/') + chemin;
        if (chemin != kMarque)
            resultat.insert(chemin, QFileInfo(complet).isDir() ? QByteArray("/") : lire(complet));
    }
    return resultat;
}
} // namespace

class TestScriptInstallation : public QObject {
    Q_OBJECT

    QString m_bac;
    QString m_ancienne;   // the install folder, "<bac>/corvelune 'programme'"
    QString m_temporaire; // the update's working folder
    QString m_nouvelle;   // the unpacked new folder in it
    QString m_sauvegarde;
    QMap<QString, QByteArray> m_copieAncienne;
    QMap<QString, QByteArray> m_copieNouvelle;
    ScriptInstallation::Delais m_delais;
    // Set before the stand-ins are made: their exchange, the real program's, then runs on a file
    // system without the one-step exchange.
    bool m_sansEchangeEnUnTemps = false;

    QString journal() const { return m_bac + QStringLiteral("/journal"); }

    // A stand-in program: the real one's folder exchange (or one that fails and moves nothing),
    // otherwise it adds "<nom> <arguments>" to the journal and goes on as `corps` says, with its
    // own mark in "$MARQUE".
    QByteArray programme(const char* nom, const QByteArray& corps = {}, bool echangeRefuse = false) const {
        QByteArray environnement;
        if (m_sansEchangeEnUnTemps)
            environnement =
                "env LD_PRELOAD=" + ScriptInstallation::citer(QStringLiteral(CORVELUNE_RENOMMAGES_SIMULES)).toUtf8() +
                " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
        const QByteArray echange =
            echangeRefuse ? QByteArray("exit 1")
                          : "exec " + environnement +
                                ScriptInstallation::citer(QStringLiteral(CORVELUNE_PROGRAMME)).toUtf8() + " \"$@\"";
        return QByteArray("#!/bin/sh\nif [ \"$1\" = ") + ScriptInstallation::kArgumentEchange + " ]; then " + echange +
               "; fi\necho " + nom + " \"$@\" >> " + ScriptInstallation::citer(journal()).toUtf8() +
               "\nMARQUE=\"$(dirname \"$0\")/../" + kMarque.toUtf8() + "\"\n" + corps + "\n";
    }

    void preparer(const QByteArray& corpsNouveau, bool echangeRefuse = false) {
        installerProgramme(m_ancienne, QStringLiteral("1.0"), kIdentifiant, programme("ancienne", {}, echangeRefuse));
        m_copieAncienne = contenu(m_ancienne);
        installerProgramme(m_nouvelle, QStringLiteral("1.1"), kIdentifiant, programme("nouvelle", corpsNouveau));
        m_copieNouvelle = contenu(m_nouvelle);
    }

    QString ecrireScript(qint64 pid) const {
        const QString script = m_temporaire + QStringLiteral("/installer.sh");
        QFile fichier(script);
        fichier.open(QIODevice::WriteOnly);
        fichier.write(ScriptInstallation::texte(pid, m_ancienne, m_nouvelle, m_temporaire, m_delais).toUtf8());
        return script;
    }

    // The script run to its end, for a program that has already quit.
    bool executer() {
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {ecrireScript(999999999)});
        return shell.waitForFinished(30000) && shell.exitCode() == 0;
    }

    // The next update, once the copy in place has started: it goes through, and leaves nothing
    // beside the install folder.
    void miseAJourSuivante() {
        QDir().mkpath(m_temporaire);
        installerProgramme(m_nouvelle, QStringLiteral("1.2"), kIdentifiant, programme("suivante", "rm -f \"$MARQUE\""));
        const auto suivante = contenu(m_nouvelle);
        QVERIFY(executer());
        QCOMPARE(contenu(m_ancienne), suivante);
        QVERIFY(!QFileInfo::exists(m_sauvegarde));
        QVERIFY(!QFileInfo::exists(m_temporaire));
    }

private slots:
    void init() {
        static int numero = 0;
        m_bac = EnvironnementTest::courant().racine() + QStringLiteral("/l'atelier de test %1").arg(++numero);
        QDir().mkpath(m_bac);
        m_ancienne = m_bac + QStringLiteral("/corvelune 'programme'");
        m_temporaire = m_bac + QStringLiteral("/.corvelune-mise-a-jour-abc123");
        m_nouvelle = m_temporaire + QStringLiteral("/contenu/corvelune");
        m_sauvegarde = m_ancienne + QStringLiteral(".ancienne-version");
        m_delais = {3000, 600};
        m_sansEchangeEnUnTemps = false;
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

    // How the new program behaves once started, and what stays: the new version only when it
    // removed its mark (itself, or another instance the user opened while ours met the lock).
    void echange_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<bool>("gardee");
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<bool>("avantLeDelai"); // a failure seen at once, not after the whole wait
        const QByteArray retour("nouvelle\nancienne --mise-a-jour-non-demarree\n");
        QTest::newRow("démarre") << QByteArray("rm -f \"$MARQUE\"; sleep 0.3") << true << QByteArray("nouvelle\n")
                                 << true;
        QTest::newRow("démarre lentement")
            << QByteArray("sleep 1.5; rm -f \"$MARQUE\"; sleep 0.3") << true << QByteArray("nouvelle\n") << true;
        QTest::newRow("autre instance ouverte")
            << QByteArray("(sleep 1; rm -f \"$MARQUE\") & exit 1") << true << QByteArray("nouvelle\n") << true;
        QTest::newRow("bloquée après --version")
            << QByteArray("trap '' TERM; while :; do sleep 0.1; done") << false << retour << false;
        QTest::newRow("plante") << QByteArray("ulimit -c 0; kill -SEGV $$") << false << retour << true;
        QTest::newRow("sort aussitôt en erreur") << QByteArray("exit 2") << false << retour << true;
        QTest::newRow("sort sans fenêtre") << QByteArray("exit 0") << false << retour << false;
        QTest::newRow("verrou tenu, personne ne démarre") << QByteArray("exit 1") << false << retour << false;
    }
    void echange() {
        QFETCH(QByteArray, corps);
        QFETCH(bool, gardee);
        QFETCH(QByteArray, journal);
        QFETCH(bool, avantLeDelai);
        preparer(corps);
        // Siblings, one of them sharing the install folder's name as a prefix.
        installerProgramme(m_ancienne + QStringLiteral("-copie"), QStringLiteral("0.9"), kIdentifiant);
        QFile(m_ancienne + QStringLiteral(".ancienne-version-non")).open(QIODevice::WriteOnly);
        const QStringList voisins = arborescence(m_ancienne + QStringLiteral("-copie"));

        QProcess attente;
        attente.start(QStringLiteral("sleep"), {QStringLiteral("0.6")});
        QVERIFY(attente.waitForStarted());
        QElapsedTimer chrono;
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {ecrireScript(attente.processId())});
        QVERIFY(shell.waitForStarted());
        QTest::qWait(300);
        QCOMPARE(shell.state(), QProcess::Running); // still waiting for the program to end
        QVERIFY(!QFileInfo::exists(this->journal()));
        QCOMPARE(contenu(m_ancienne), m_copieAncienne);
        QVERIFY(attente.waitForFinished(5000));
        chrono.start();
        QVERIFY(shell.waitForFinished(20000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(chrono.elapsed() < m_delais.preuveMs, avantLeDelai);

        QTRY_COMPARE(lire(this->journal()), journal);
        QCOMPARE(contenu(m_ancienne), gardee ? m_copieNouvelle : m_copieAncienne);
        QVERIFY(!QFileInfo::exists(m_ancienne + QLatin1Char('/') + kMarque));
        QVERIFY(!QFileInfo::exists(m_sauvegarde));
        QVERIFY(!QFileInfo::exists(m_temporaire));
        QCOMPARE(arborescence(m_ancienne + QStringLiteral("-copie")), voisins);
        QCOMPARE(QDir(m_bac).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
    }

    // The real program as the new version: it removes its mark once its first window (here the
    // first-launch language question) has been announced, not before, and the script keeps it.
    void programmeReel() {
        installerProgramme(m_ancienne, QStringLiteral("1.0"), kIdentifiant, programme("ancienne"));
        const QString reel = installerProgramme(m_nouvelle, QStringLiteral("1.1"), kIdentifiant);
        QFile::remove(reel);
        // The same file under an install's layout; a copy only across file systems.
        if (::link(CORVELUNE_PROGRAMME, QFile::encodeName(reel).constData()) != 0)
            QVERIFY(QFile::copy(QStringLiteral(CORVELUNE_PROGRAMME), reel));
        const QString annonces = m_bac + QStringLiteral("/annonces");
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("CORVELUNE_ANNONCES"), annonces);
        environnement.insert(QStringLiteral("CORVELUNE_SANS_ECRAN_DEMARRAGE"), QStringLiteral("1"));
        environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environnement.insert(QStringLiteral("SPEECHD_ADDRESS"),
                             QStringLiteral("unix_socket:") + m_bac + QStringLiteral("/aucun/speechd.sock"));
        m_delais.preuveMs = 30000;

        QProcess shell;
        shell.setProcessEnvironment(environnement);
        shell.setChildProcessModifier([] { ::setpgid(0, 0); });
        shell.start(QStringLiteral("/bin/sh"), {ecrireScript(999999999)});
        QVERIFY(shell.waitForStarted());
        const auto groupe = pid_t(shell.processId());
        const bool fini = shell.waitForFinished(40000);
        const QByteArray dit = lire(annonces);
        // The program goes on with its question open: it ends through its own quit path.
        ::kill(-groupe, SIGTERM);
        QVERIFY(fini);
        QVERIFY2(dit.contains("Choose your language"), dit.constData());
        QCOMPARE(EmplacementProgramme::lireManifeste(m_ancienne)->version, QStringLiteral("1.1"));
        QVERIFY(!QFileInfo::exists(m_ancienne + QLatin1Char('/') + kMarque));
        QVERIFY(!QFileInfo::exists(m_sauvegarde));
        QVERIFY(!QFileInfo::exists(m_temporaire));
        QVERIFY(!QFileInfo::exists(journal())); // the old one never came back
    }

    // What an earlier, cut update left: a backup beside a copy that has started is stale and
    // goes; beside a copy that has not started yet it is all there is to go back to, so it
    // stays and nothing is installed. A missing new folder leaves the old one as it was.
    void restes_data() {
        QTest::addColumn<bool>("nouvellePresente");
        QTest::addColumn<bool>("enPlaceNonDemarree");
        QTest::addColumn<bool>("installee");
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("sauvegarde périmée") << true << false << true << QByteArray("nouvelle\n");
        const QByteArray abandon("ancienne --mise-a-jour-non-installee\n");
        QTest::newRow("copie en place pas encore démarrée") << true << true << false << abandon;
        QTest::newRow("nouvelle absente") << false << false << false << abandon;
    }
    void restes() {
        QFETCH(bool, nouvellePresente);
        QFETCH(bool, enPlaceNonDemarree);
        QFETCH(bool, installee);
        QFETCH(QByteArray, journal);
        preparer("rm -f \"$MARQUE\"");
        if (!nouvellePresente)
            QDir(m_nouvelle).removeRecursively();
        installerProgramme(m_sauvegarde, QStringLiteral("0.9"), kIdentifiant);
        const auto sauvegarde = contenu(m_sauvegarde);
        if (enPlaceNonDemarree)
            QFile(m_ancienne + QLatin1Char('/') + kMarque).open(QIODevice::WriteOnly);

        QVERIFY(executer());
        QTRY_COMPARE(lire(this->journal()), journal);
        QCOMPARE(contenu(m_ancienne), installee ? m_copieNouvelle : m_copieAncienne);
        QCOMPARE(QFileInfo::exists(m_sauvegarde), enPlaceNonDemarree);
        if (enPlaceNonDemarree)
            QCOMPARE(contenu(m_sauvegarde), sauvegarde);
        QVERIFY(!QFileInfo::exists(m_temporaire));
    }

    // The swap given up at the last moment: a folder that came to hold more than the program
    // since the last check (another program's file, a link) is neither moved nor emptied, and an
    // exchange that did not happen (the file system refused it) leaves both folders as they were.
    // The copy in place starts and says that the update was not put in place.
    void abandon_data() {
        QTest::addColumn<QString>("intrus");
        QTest::addColumn<bool>("echangeRefuse");
        QTest::newRow("fichier d'un autre programme") << QStringLiteral("bin/autre-programme") << false;
        QTest::newRow("lien vers ailleurs") << QStringLiteral("share") << false;
        QTest::newRow("échange refusé") << QString() << true;
    }
    void abandon() {
        QFETCH(QString, intrus);
        QFETCH(bool, echangeRefuse);
        preparer("rm -f \"$MARQUE\"", echangeRefuse);
        const QString chemin = m_ancienne + QLatin1Char('/') + intrus;
        if (intrus == QStringLiteral("share"))
            QVERIFY(QFile::link(m_bac, chemin));
        else if (!intrus.isEmpty())
            QVERIFY(QFile(chemin).open(QIODevice::WriteOnly));
        const auto avant = contenu(m_ancienne);

        QVERIFY(executer());
        QTRY_COMPARE(lire(this->journal()), QByteArray("ancienne --mise-a-jour-non-installee\n"));
        QCOMPARE(contenu(m_ancienne), avant);
        QVERIFY(!QFileInfo::exists(m_ancienne + QLatin1Char('/') + kMarque));
        QVERIFY(!QFileInfo::exists(m_sauvegarde));
        QVERIFY(!QFileInfo::exists(m_temporaire));
    }

    // Without the one-step exchange (a network share), three renames through "<second>.echange":
    // when one fails, those before it are undone, so that each folder keeps its name and no copy
    // is left under the passage name, where no rollback would find it. Another refusal of the
    // exchange moves nothing.
    void echangeEnTroisRenommages_data() {
        QTest::addColumn<int>("erreurEchange"); // what the one-step exchange answers
        QTest::addColumn<int>("echec");         // the rename that fails, 0 for none
        QTest::addColumn<bool>("echange");
        QTest::newRow("sans échec") << EINVAL << 0 << true;
        QTest::newRow("noyau sans l’échange") << ENOSYS << 0 << true;
        QTest::newRow("premier renommage refusé") << EINVAL << 1 << false;
        QTest::newRow("deuxième renommage refusé") << EINVAL << 2 << false;
        QTest::newRow("troisième renommage refusé") << EOPNOTSUPP << 3 << false;
        QTest::newRow("échange refusé pour une autre raison") << EACCES << 0 << false;
    }
    void echangeEnTroisRenommages() {
        QFETCH(int, erreurEchange);
        QFETCH(int, echec);
        QFETCH(bool, echange);
        preparer({});
        QVERIFY(QDir().rename(m_nouvelle, m_sauvegarde));
        int renommages = 0;
        const ScriptInstallation::Appels appels{
            [erreurEchange](const char*, const char*) {
                errno = erreurEchange;
                return -1;
            },
            [&](const char* ancien, const char* nouveau) {
                if (++renommages == echec) {
                    errno = EIO;
                    return -1;
                }
                return ::rename(ancien, nouveau);
            },
        };
        QCOMPARE(ScriptInstallation::echangerDossiers(QFile::encodeName(m_ancienne).constData(),
                                                      QFile::encodeName(m_sauvegarde).constData(), appels),
                 echange ? 0 : 1);
        QCOMPARE(contenu(m_ancienne), echange ? m_copieNouvelle : m_copieAncienne);
        QCOMPARE(contenu(m_sauvegarde), echange ? m_copieAncienne : m_copieNouvelle);
        QCOMPARE(QDir(m_bac).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QFileInfo(m_temporaire).fileName(), QFileInfo(m_ancienne).fileName(),
                              QFileInfo(m_sauvegarde).fileName()}));
    }

    // What a three-rename exchange cut short, or whose undo failed, left under "<backup>.echange":
    // beside a whole install folder it goes, in place of a missing one it comes back, and the
    // exchange then goes through. Anything else of that name (not the program alone, another
    // program's, a link, a file, in a folder reached through a link), or a copy beside one in place
    // that has not yet started (then it is that copy's only way back), is left as it is, and the
    // exchange fails as before, each folder under its own name.
    void resteEchange_data() {
        QTest::addColumn<QString>("reste");        // what lies under the passage name
        QTest::addColumn<QString>("installation"); // the install folder
        QTest::addColumn<QString>("issue");        // "retiré", "remis" or "laissé"
        const auto ligne = [](const char* nom, const char* reste, const char* installation, const char* issue) {
            QTest::newRow(nom) << QString::fromUtf8(reste) << QString::fromUtf8(installation)
                               << QString::fromUtf8(issue);
        };
        ligne("ancienne copie", "ancienne", "entière", "retiré");
        ligne("copie qui n’a pas démarré", "non démarrée", "entière", "retiré");
        ligne("sans marque, à côté de l’installation antérieure", "sans marque", "à sa place", "retiré");
        ligne("installation absente", "ancienne", "absente", "remis");
        ligne("installation absente, copie qui n’a pas démarré", "non démarrée", "absente", "remis");
        ligne("à côté d’une copie pas encore démarrée", "ancienne", "non démarrée", "laissé");
        ligne("un fichier de plus", "fichier de plus", "entière", "laissé");
        ligne("un fichier de plus, installation absente", "fichier de plus", "absente", "laissé");
        ligne("sans marque, ailleurs", "sans marque", "entière", "laissé");
        ligne("un autre programme", "autre identifiant", "entière", "laissé");
        ligne("un lien vers une copie", "lien", "entière", "laissé");
        ligne("un lien, installation absente", "lien", "absente", "laissé");
        ligne("un fichier", "fichier", "entière", "laissé");
        ligne("par un dossier en lien", "ancienne", "par un lien", "laissé");
        if (::geteuid() == 0)
            ligne("une copie d’un autre compte", "autre compte", "entière", "laissé");
    }
    void resteEchange() {
        QFETCH(QString, reste);
        QFETCH(QString, installation);
        QFETCH(QString, issue);
        if (installation == QStringLiteral("à sa place")) {
            // The installer's own place, where installs made by earlier versions carry no mark.
            m_bac = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            m_ancienne = m_bac + QStringLiteral("/corvelune-programme");
            m_sauvegarde = m_ancienne + QString::fromLatin1(ScriptInstallation::kSuffixeSauvegarde);
            QDir(m_ancienne).removeRecursively();
        }
        const QString passage = m_sauvegarde + QStringLiteral(".echange");
        preparer({});
        QVERIFY(QDir().rename(m_nouvelle, m_sauvegarde));
        const QString ailleurs = m_bac + QStringLiteral("/ailleurs");
        if (reste == QStringLiteral("lien")) {
            installerProgramme(ailleurs, QStringLiteral("0.9"), kIdentifiant);
            QVERIFY(QFile::link(ailleurs, passage));
        } else if (reste == QStringLiteral("fichier")) {
            QFile fichier(passage);
            QVERIFY(fichier.open(QIODevice::WriteOnly) && fichier.write("à garder") > 0);
        } else {
            installerProgramme(passage, QStringLiteral("0.9"),
                               reste == QStringLiteral("autre identifiant") ? QStringLiteral("autre") : kIdentifiant);
            if (reste == QStringLiteral("non démarrée"))
                QVERIFY(QFile(passage + QLatin1Char('/') + kMarque).open(QIODevice::WriteOnly));
            if (reste == QStringLiteral("fichier de plus"))
                QVERIFY(QFile(passage + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly));
            if (reste == QStringLiteral("sans marque"))
                QVERIFY(QFile::remove(passage + QLatin1Char('/') + EmplacementProgramme::kMarqueur));
            if (reste == QStringLiteral("autre compte")) {
                const QStringList chemins = arborescence(passage) << QString();
                for (const QString& chemin : chemins)
                    QCOMPARE(::lchown(QFile::encodeName(passage + '/' + chemin).constData(), 65534, 65534), 0);
            }
        }
        if (installation == QStringLiteral("à sa place"))
            QVERIFY(QFile::remove(m_ancienne + QLatin1Char('/') + EmplacementProgramme::kMarqueur));
        if (installation == QStringLiteral("absente"))
            QVERIFY(QDir(m_ancienne).removeRecursively());
        if (installation == QStringLiteral("non démarrée"))
            QVERIFY(QFile(m_ancienne + QLatin1Char('/') + kMarque).open(QIODevice::WriteOnly));
        const auto copieReste = contenu(QFileInfo(passage).isSymLink() ? ailleurs : passage);
        const QByteArray fichierReste = lire(passage);
        const auto enPlace = contenu(m_ancienne);
        QString premier = m_ancienne;
        QString second = m_sauvegarde;
        if (installation == QStringLiteral("par un lien")) {
            QVERIFY(QFile::link(m_bac, m_bac + QStringLiteral("/lien")));
            premier = m_bac + QStringLiteral("/lien/") + QFileInfo(m_ancienne).fileName();
            second = m_bac + QStringLiteral("/lien/") + QFileInfo(m_sauvegarde).fileName();
        }
        // As the system answers where the one-step exchange is missing: a missing folder first.
        const ScriptInstallation::Appels appels{
            [](const char* premier, const char* second) {
                struct stat etat {};
                errno = ::lstat(premier, &etat) != 0 || ::lstat(second, &etat) != 0 ? ENOENT : EINVAL;
                return -1;
            },
            [](const char* ancien, const char* nouveau) { return ::rename(ancien, nouveau); },
        };

        const QDir parent = QFileInfo(m_ancienne).absoluteDir();
        const auto noms = [&parent] {
            QStringList liste = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            liste.sort();
            return liste;
        };
        QStringList nomsAttendus = noms();
        if (issue != QStringLiteral("laissé")) {
            nomsAttendus.removeOne(QFileInfo(passage).fileName());
            if (issue == QStringLiteral("remis"))
                nomsAttendus << QFileInfo(m_ancienne).fileName();
            nomsAttendus.sort();
        }

        const int code = ScriptInstallation::echangerDossiers(QFile::encodeName(premier).constData(),
                                                              QFile::encodeName(second).constData(), appels);
        if (issue == QStringLiteral("laissé")) {
            QCOMPARE(code, 1);
            QCOMPARE(contenu(m_ancienne), enPlace);
            QCOMPARE(contenu(m_sauvegarde), m_copieNouvelle);
            if (reste == QStringLiteral("lien")) {
                QVERIFY(QFileInfo(passage).isSymLink());
                QCOMPARE(contenu(ailleurs), copieReste);
            } else if (reste == QStringLiteral("fichier")) {
                QCOMPARE(lire(passage), fichierReste);
            } else {
                QCOMPARE(contenu(passage), copieReste);
            }
            QCOMPARE(noms(), nomsAttendus);
            return;
        }
        QCOMPARE(code, 0);
        QVERIFY(!QFileInfo::exists(passage));
        QCOMPARE(contenu(m_ancienne), m_copieNouvelle);
        QCOMPARE(noms(), nomsAttendus); // no working folder left behind either
        // Put back, the copy was the install folder the exchange then moved aside.
        QCOMPARE(contenu(m_sauvegarde), issue == QStringLiteral("remis") ? copieReste : enPlace);
    }

    // The real script, its exchange done by the real program on a file system without the
    // one-step exchange, after an earlier one was cut and left a copy under the passage name: the
    // update goes through, and nothing is left beside it. What is not the program's is left
    // alone; the update then is not put in place and the old version says so.
    void resteEchangeParLeScript_data() {
        QTest::addColumn<bool>("etranger");
        QTest::newRow("copie laissée par un échange coupé") << false;
        QTest::newRow("dossier qui n’est pas le programme") << true;
    }
    void resteEchangeParLeScript() {
        QFETCH(bool, etranger);
        m_sansEchangeEnUnTemps = true;
        preparer("rm -f \"$MARQUE\"");
        const QString passage = m_sauvegarde + QStringLiteral(".echange");
        installerProgramme(passage, QStringLiteral("0.9"), kIdentifiant);
        if (etranger)
            QVERIFY(QFile(passage + QStringLiteral("/bin/autre-programme")).open(QIODevice::WriteOnly));
        const auto copieReste = contenu(passage);

        QVERIFY(executer());
        QTRY_COMPARE(lire(journal()),
                     etranger ? QByteArray("ancienne --mise-a-jour-non-installee\n") : QByteArray("nouvelle\n"));
        QCOMPARE(contenu(m_ancienne), etranger ? m_copieAncienne : m_copieNouvelle);
        QVERIFY(!QFileInfo::exists(m_sauvegarde));
        QVERIFY(!QFileInfo::exists(m_temporaire));
        QCOMPARE(QFileInfo::exists(passage), etranger);
        if (etranger)
            QCOMPARE(contenu(passage), copieReste);
    }

    // The real program's fallback exchange cut between two of its renames, the script with it: the
    // old copy stays under the passage name, beside the new one in place (which has not started
    // yet) or in place of a missing install folder (which the user then installs again). The next
    // start of the copy in place removes that copy, and the next update goes through.
    void coupureEntreRenommages_data() {
        QTest::addColumn<int>("renommage"); // the rename never done
        QTest::newRow("avant le deuxième renommage") << 2;
        QTest::newRow("avant le troisième renommage") << 3;
    }
    void coupureEntreRenommages() {
        QFETCH(int, renommage);
        m_sansEchangeEnUnTemps = true;
        preparer("rm -f \"$MARQUE\"");
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(QStringLiteral("COUPURE_AU_RENOMMAGE"), QString::number(renommage));
        QProcess shell;
        shell.setProcessEnvironment(environnement);
        shell.setChildProcessModifier([] { ::setpgid(0, 0); });
        shell.start(QStringLiteral("/bin/sh"), {ecrireScript(999999999)});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitStatus(), QProcess::CrashExit);
        const QString passage = m_sauvegarde + QStringLiteral(".echange");
        QCOMPARE(contenu(passage), m_copieAncienne);
        if (renommage == 2) {
            QVERIFY(!QFileInfo::exists(m_ancienne));
            QCOMPARE(contenu(m_sauvegarde), m_copieNouvelle);
            installerProgramme(m_ancienne, QStringLiteral("1.1"), kIdentifiant, programme("réinstallée"));
        } else {
            QCOMPARE(contenu(m_ancienne), m_copieNouvelle);
            QVERIFY(QFileInfo::exists(m_ancienne + QLatin1Char('/') + kMarque));
            QVERIFY(!QFileInfo::exists(m_sauvegarde));
        }
        const auto enPlace = contenu(m_ancienne);

        ParametresMiseAJour parametres;
        parametres.executable = m_ancienne + QStringLiteral("/bin/corvelune");
        parametres.identifiant = kIdentifiant;
        MiseAJour::confirmerDemarrage(parametres);
        QVERIFY(!QFileInfo::exists(passage));
        QVERIFY(!QFileInfo::exists(m_temporaire));
        QCOMPARE(contenu(m_ancienne), enPlace);

        miseAJourSuivante();
        QVERIFY(!QFileInfo::exists(passage));
    }

    // The script killed with everything it started (a power cut, the end of the session) at
    // one step: the usual place always holds a whole program, and the old copy is kept until the
    // new one has started. The next start clears the working folder, and the next update goes
    // through.
    void coupure_data() {
        QTest::addColumn<QByteArray>("corps");
        QTest::addColumn<QString>("etape"); // the traced command at which the script is killed
        QTest::addColumn<int>("fois");      // … the n-th time it comes
        const QByteArray demarre("rm -f \"$MARQUE\"; sleep 0.3");
        const QByteArray bloquee("trap '' TERM; while :; do sleep 0.1; done");
        const QString echange = QString::fromLatin1(ScriptInstallation::kArgumentEchange);
        QTest::newRow("mise de côté") << demarre << "mv -T" << 1;
        QTest::newRow("échange") << demarre << echange << 1;
        QTest::newRow("démarrage") << demarre << "PROGRAMME=" << 1;
        QTest::newRow("sauvegarde effacée") << demarre << "rm -rf" << 2;
        QTest::newRow("attente de la preuve") << bloquee << "sleep 0.2" << 3;
        QTest::newRow("arrêt") << bloquee << "kill -9" << 1;
        QTest::newRow("remise en place") << bloquee << echange << 2;
        QTest::newRow("nouvelle effacée") << bloquee << "rm -rf" << 2;
    }
    void coupure() {
        QFETCH(QByteArray, corps);
        QFETCH(QString, etape);
        QFETCH(int, fois);
        const QByteArray demarre("rm -f \"$MARQUE\"; sleep 0.3");
        preparer(corps);
        QProcess shell;
        shell.setReadChannel(QProcess::StandardError);
        shell.setChildProcessModifier([] { ::setpgid(0, 0); });
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-x"), ecrireScript(999999999)});
        QVERIFY(shell.waitForStarted());
        const auto groupe = pid_t(shell.processId());
        int vues = 0;
        QByteArray trace;
        while (vues < fois && shell.waitForReadyRead(10000)) {
            trace += shell.readAllStandardError();
            vues = int(trace.count(etape.toUtf8()));
        }
        QCOMPARE(vues, fois);
        ::kill(-groupe, SIGKILL);
        QVERIFY(shell.waitForFinished(5000));

        const auto enPlace = contenu(m_ancienne);
        QVERIFY2(enPlace == m_copieAncienne || enPlace == m_copieNouvelle, trace.constData());
        if (QFileInfo::exists(m_ancienne + QLatin1Char('/') + kMarque)) {
            QCOMPARE(contenu(m_sauvegarde), m_copieAncienne);
            if (corps != demarre)
                return; // a copy in place that never starts: its backup is what is left
        }

        // The next start of the copy in place shows its first window.
        ParametresMiseAJour parametres;
        parametres.executable = m_ancienne + QStringLiteral("/bin/corvelune");
        parametres.identifiant = kIdentifiant;
        MiseAJour::confirmerDemarrage(parametres);
        QVERIFY(!QFileInfo::exists(m_temporaire));

        miseAJourSuivante();
    }
};

CORVELUNE_TEST_GUILESS_MAIN(TestScriptInstallation)
#include "tst_scriptInstallation.moc"

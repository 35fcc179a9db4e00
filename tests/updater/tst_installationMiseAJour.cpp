// Installing an accepted update: only an installed copy in a writable place downloads, the
// archive must match the signed size and digest before it is unpacked, any unsafe or foreign
// content is refused, and every failure leaves the install folder and its parent as they were.
#include "OutilsMiseAJour.h"
#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "platform/RequeteReseau.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/ServeurHttpTest.h"
#include "updater/EmplacementProgramme.h"
#include "updater/ScriptInstallation.h"
#include "updater/ui/MiseAJour.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {
const QString kIdentifiant = QStringLiteral("corvelune.test");
const QString kNonAuthentique =
    QStringLiteral("Le fichier téléchargé n’est pas authentique. Par sécurité, il n’a pas été installé.");
const QString kIncomplete = QStringLiteral("La mise à jour est incomplète. Elle n’a pas été installée.");
const QString kEchec =
    QStringLiteral("Le téléchargement a échoué. Vérifiez votre connexion à Internet, puis réessayez.");
const QString kImpossible = QStringLiteral(
    "corvelune ne peut pas se remplacer à cet endroit : %1. Installez-le avec son script d’installation, "
    "puis réessayez ; s’il vient d’un paquet de votre distribution, mettez-le à jour avec le "
    "gestionnaire de paquets.");
const QByteArray kMarque("Ce dossier est celui de corvelune seul : ses mises à jour le remplacent en entier.\n");
} // namespace

class TestInstallationMiseAJour : public QObject {
    Q_OBJECT

    std::unique_ptr<ServeurHttpTest> m_serveur;
    QString m_bac;          // the sandbox: the install folder's parent
    QString m_installation; // "<bac>/corvelune programme's"
    QStringList m_avant;    // the sandbox's paths before the attempt
    QStringList m_scripts;  // scripts the updater asked to start
    int m_quitter = 0;
    bool m_scriptDemarre = true;

    ParametresMiseAJour parametres(const QString& executable) const {
        ParametresMiseAJour p = ParametresMiseAJour::pourServeur(m_serveur->adresse(QString()).toString());
        p.cleAnnonce = QStringLiteral("unused");
        p.identifiant = kIdentifiant;
        p.executable = executable;
        return p;
    }

    AnnonceMiseAJour annoncePour(const QByteArray& archive, const QString& version = QStringLiteral("1.1")) const {
        return AnnonceMiseAJour{version,
                                m_serveur->adresse(QStringLiteral("/telechargement/corvelune-1.1.zip")).toString(),
                                sha256Hexa(archive),
                                archive.size(),
                                {}};
    }

    void servir(const QByteArray& corps, int statut = 200, bool fragmente = false) {
        ServeurHttpTest::Reponse reponse{statut, {{"Content-Type", "application/zip"}}, corps};
        reponse.fragmente = fragmente;
        m_serveur->repondre(QStringLiteral("/telechargement/corvelune-1.1.zip"), reponse);
    }

    std::unique_ptr<MiseAJour> creer(const QString& executable, int delaiEssaiMs = 15000) {
        ParametresMiseAJour p = parametres(executable);
        p.delaiEssaiMs = delaiEssaiMs;
        auto maj = std::make_unique<MiseAJour>(p);
        maj->lancerScript = [this](const QString& script) {
            m_scripts << script;
            return m_scriptDemarre;
        };
        maj->quitter = [this] { ++m_quitter; };
        return maj;
    }

    // Accepts the offer of `annonce` and waits for the attempt's one alert.
    QStringList installer(const AnnonceMiseAJour& annonce, const QString& executable = QString()) {
        auto maj = creer(executable.isEmpty() ? m_installation + QStringLiteral("/bin/corvelune") : executable);
        maj->installerMiseAJour(annonce);
        if (!QTest::qWaitFor([&] { return !maj->enCours(); }, 20000))
            return {QStringLiteral("still running")};
        return EnvironnementTest::questionsPosees();
    }

    static QString texteAlerte() { return Dialogues::courant().questions().value(0).texte; }

private slots:
    void initTestCase() {
        m_serveur = std::make_unique<ServeurHttpTest>();
        chargerTraductions(); // French, with this platform's wording
    }

    void init() {
        EnvironnementTest::courant().reinitialiser();
        static int numero = 0;
        m_bac = EnvironnementTest::courant().racine() + QStringLiteral("/bac %1").arg(++numero);
        m_installation = m_bac + QStringLiteral("/corvelune programme's");
        installerProgramme(m_installation, QStringLiteral("1.0.0"), kIdentifiant, "#!/bin/sh\necho ancienne\n");
        QFile voisin(m_bac + QStringLiteral("/voisin.txt"));
        QVERIFY(voisin.open(QIODevice::WriteOnly));
        voisin.write("à garder");
        voisin.close();
        m_avant = arborescence(m_bac);
        m_scripts.clear();
        m_quitter = 0;
        m_scriptDemarre = true;
    }

    // A proven archive: unpacked beside the install folder, the script written and started,
    // "Mise à jour prête", then the program quits. The install folder is not touched yet.
    void reussite() {
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(archive);
        // What an earlier attempt left goes; a link of that name is not followed.
        const QString reste = m_bac + QStringLiteral("/.corvelune-mise-a-jour-ancien");
        QDir().mkpath(reste + QStringLiteral("/contenu"));
        const QString dehors = EnvironnementTest::courant().racine() + QStringLiteral("/dehors");
        QDir().mkpath(dehors);
        QFile(dehors + QStringLiteral("/garde")).open(QIODevice::WriteOnly);
        QFile::link(dehors, m_bac + QStringLiteral("/.corvelune-mise-a-jour-lien"));

        auto maj = creer(m_installation + QStringLiteral("/bin/corvelune"));
        maj->installerMiseAJour(annoncePour(archive));
        QVERIFY(maj->enCours());
        QCOMPARE(EnvironnementTest::courant().annonces().annonces(),
                 QStringList{"Téléchargement de la mise à jour. Veuillez patienter, corvelune vous préviendra."});
        maj->rechercher(false);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour en cours"});
        QTRY_VERIFY_WITH_TIMEOUT(!maj->enCours(), 20000);

        QCOMPARE(EnvironnementTest::questionsPosees(),
                 (QStringList{"informer:Mise à jour en cours", "informer:Mise à jour prête"}));
        QCOMPARE(Dialogues::courant().questions().last().texte,
                 QStringLiteral("corvelune 1.1 est téléchargé et vérifié. corvelune va se fermer, puis se rouvrir tout "
                                "seul dans sa nouvelle version."));
        QCOMPARE(m_quitter, 1);
        QCOMPARE(m_scripts.size(), 1);
        const QString temporaire = QFileInfo(m_scripts.first()).absolutePath();
        QCOMPARE(QFileInfo(temporaire).absolutePath(), m_bac);
        QVERIFY(QFileInfo(temporaire).fileName().startsWith(QLatin1String(".corvelune-mise-a-jour-")));
        QCOMPARE(QFileInfo(temporaire).permissions() & 0x0077, QFileDevice::Permissions());
        QFile script(m_scripts.first());
        QVERIFY(script.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(script.readAll()),
                 ScriptInstallation::texte(QCoreApplication::applicationPid(), m_installation,
                                           temporaire + QStringLiteral("/contenu/corvelune"), temporaire));
        QCOMPARE(arborescence(temporaire),
                 (QStringList{"contenu", "contenu/corvelune", "contenu/corvelune/.installation-corvelune",
                              "contenu/corvelune/bin", "contenu/corvelune/bin/corvelune",
                              "contenu/corvelune/manifest.json", "installer.sh"}));
        QVERIFY(QFileInfo(temporaire + QStringLiteral("/contenu/corvelune/bin/corvelune")).isExecutable());
        // The new folder carries the installer's mark, so that it updates itself in turn.
        QCOMPARE(lire(temporaire + QStringLiteral("/contenu/corvelune/.installation-corvelune")), kMarque);

        QVERIFY(!QFileInfo::exists(reste));
        QVERIFY(QFileInfo(m_bac + QStringLiteral("/.corvelune-mise-a-jour-lien")).isSymLink());
        QVERIFY(QFileInfo::exists(dehors + QStringLiteral("/garde")));
        // The sandbox holds what it held, plus the working folder and the link made above.
        QStringList apres = arborescence(m_bac);
        apres.removeIf(
            [&](const QString& chemin) { return chemin.startsWith(QLatin1String(".corvelune-mise-a-jour-")); });
        QCOMPARE(apres, m_avant);
    }

    // Download failures and archives that are not the announced one: one alert, nothing left.
    void nonAuthentique_data() {
        QTest::addColumn<QByteArray>("servie");
        QTest::addColumn<int>("statut");
        QTest::addColumn<bool>("fragmente");
        QTest::addColumn<qint64>("ecartTaille"); // added to the announced size
        QTest::addColumn<QString>("message");
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        QByteArray retournee = archive;
        retournee[archive.size() / 2] = char(retournee[archive.size() / 2] ^ 0x20);
        QTest::newRow("404") << archive << 404 << false << qint64(0) << kEchec;
        QTest::newRow("un octet changé") << retournee << 200 << false << qint64(0) << kNonAuthentique;
        QTest::newRow("tronquée") << archive.chopped(1) << 200 << false << qint64(0) << kNonAuthentique;
        QTest::newRow("allongée") << archive + 'x' << 200 << false << qint64(0) << kNonAuthentique;
        QTest::newRow("allongée sans longueur") << archive + 'x' << 200 << true << qint64(0) << kNonAuthentique;
        QTest::newRow("taille annoncée plus petite") << archive << 200 << false << qint64(-1) << kNonAuthentique;
        QTest::newRow("taille annoncée plus grande") << archive << 200 << false << qint64(1) << kNonAuthentique;
        QTest::newRow("énorme sans longueur")
            << QByteArray(64 * 1024, 'z') << 200 << true << qint64(0) << kNonAuthentique;
    }
    void nonAuthentique() {
        QFETCH(QByteArray, servie);
        QFETCH(int, statut);
        QFETCH(bool, fragmente);
        QFETCH(qint64, ecartTaille);
        QFETCH(QString, message);
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(servie, statut, fragmente);
        AnnonceMiseAJour annonce = annoncePour(archive);
        annonce.taille += ecartTaille;
        QCOMPARE(installer(annonce), QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), message);
        QCOMPARE(arborescence(m_bac), m_avant);
        QVERIFY(m_scripts.isEmpty());
        QCOMPARE(m_quitter, 0);
    }

    // An archive the disk cannot take: the system's reason is said, the install stays whole and
    // nothing of the download is left.
    void disquePlein() {
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(archive);
        QStringList questions;
        {
            DisquePresquePlein disque(QString(), archive.size() / 2);
            questions = installer(annoncePour(archive));
        }
        QCOMPARE(questions, QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(),
                 QStringLiteral("Le fichier téléchargé n’a pas pu être rangé. ") + phraseErreurSysteme(EFBIG));
        QCOMPARE(arborescence(m_bac), m_avant);
        QVERIFY(m_scripts.isEmpty());
    }

    // A server that trickles one byte at a time is never idle, yet the download ends at the
    // deadline its size allows: the user is told, nothing is left, and a later check is no longer
    // met with "Mise à jour en cours".
    void serveurTropLent() {
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        ServeurHttpTest::Reponse reponse{200, {}, archive};
        reponse.goutteAGoutteMs = 50;
        m_serveur->repondre(QStringLiteral("/telechargement/corvelune-1.1.zip"), reponse);
        RequeteReseau::reglerDureesPourTests(500, 1'000'000);
        auto maj = creer(m_installation + QStringLiteral("/bin/corvelune"));
        maj->installerMiseAJour(annoncePour(archive));
        QTRY_VERIFY_WITH_TIMEOUT(!maj->enCours(), 10000);
        RequeteReseau::reglerDureesPourTests(0, 0);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), QStringLiteral("Le serveur n’a pas répondu à temps."));
        QCOMPARE(arborescence(m_bac), m_avant);
        maj->rechercher(false);
        QVERIFY(!EnvironnementTest::questionsPosees().contains("informer:Mise à jour en cours"));
    }

    // Genuine (signed size and digest) but unsafe or foreign content: refused as incomplete,
    // and nothing is written outside the working folder, which goes too.
    void incomplete_data() {
        QTest::addColumn<QList<EntreeZip>>("entrees");
        const QList<EntreeZip> bonnes = entreesProgramme(QStringLiteral("1.1"), kIdentifiant);
        auto avec = [&](const EntreeZip& entree) { return QList<EntreeZip>(bonnes) << entree; };
        QTest::newRow("remontée") << avec({"corvelune/../../evade", "x"});
        QTest::newRow("chemin absolu") << avec({QFile::encodeName(m_bac) + "/evade", "x"});
        QTest::newRow("lien symbolique") << avec({"corvelune/lien", "../../..", 0120777});
        QTest::newRow("périphérique") << avec({"corvelune/tty", {}, 020644});
        QTest::newRow("autre dossier en tête") << avec({"evade.txt", "x"});
        QTest::newRow("mauvais dossier en tête") << entreesProgramme(QStringLiteral("1.1"), kIdentifiant).mid(0, 0) +
                                                        QList<EntreeZip>{{"corvelune.app/", {}, 040755}};
        QTest::newRow("autre version") << entreesProgramme(QStringLiteral("1.2"), kIdentifiant);
        QTest::newRow("autre identifiant")
            << entreesProgramme(QStringLiteral("1.1"), QStringLiteral("corvelune.autre"));
        QList<EntreeZip> sansProgramme = bonnes;
        sansProgramme.removeAt(2);
        QTest::newRow("sans programme") << sansProgramme;
        QList<EntreeZip> nonExecutable = bonnes;
        nonExecutable[2].mode = 0100644;
        QTest::newRow("programme non exécutable") << nonExecutable;
        QTest::newRow("pas un zip") << QList<EntreeZip>();
    }
    void incomplete() {
        QFETCH(QList<EntreeZip>, entrees);
        const QByteArray archive = entrees.isEmpty() ? QByteArray("pas une archive du tout") : archiveZip(entrees);
        servir(archive);
        QCOMPARE(installer(annoncePour(archive)), QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), kIncomplete);
        QCOMPARE(arborescence(m_bac), m_avant);
        QVERIFY(!QFileInfo::exists(m_bac + QStringLiteral("/../evade")));
        QVERIFY(m_scripts.isEmpty());
    }

    // Genuine and complete, but its program cannot start on this machine (built for another
    // processor, missing a library, another build): refused before anything is swapped, said
    // in the program's own words; the old version stays in place and keeps running.
    void neDemarrePas_data() {
        QTest::addColumn<QByteArray>("programme");
        QTest::addColumn<int>("delaiEssaiMs");
        // The 64-byte header of an executable for the other processor family.
        QByteArray elf(64, '\0');
        const char ident[] = {0x7f, 'E', 'L', 'F', 2 /* 64-bit */, 1 /* little-endian */, 1 /* version */};
        elf.replace(0, sizeof ident, QByteArray(ident, sizeof ident));
        const quint16 machine = QSysInfo::buildCpuArchitecture() == QLatin1String("arm64") ? 62 : 183;
        elf[16] = 2; // executable
        elf[18] = char(machine & 0xff);
        elf[19] = char(machine >> 8);
        elf[20] = 1;
        elf[52] = 64; // header size
        QTest::newRow("autre processeur") << elf << 15000;
        QTest::newRow("bibliothèque absente")
            << QByteArray("#!/bin/sh\necho 'error while loading shared libraries' >&2\nexit 127\n") << 15000;
        QTest::newRow("sortie en erreur") << QByteArray("#!/bin/sh\nexit 1\n") << 15000;
        QTest::newRow("autre version") << programmeQuiDemarre(QStringLiteral("1.2")) << 15000;
        QTest::newRow("muet") << QByteArray("#!/bin/sh\nexit 0\n") << 15000;
        QTest::newRow("ne répond pas") << QByteArray("#!/bin/sh\nexec sleep 30\n") << 500;
    }
    void neDemarrePas() {
        QFETCH(QByteArray, programme);
        QFETCH(int, delaiEssaiMs);
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant, programme));
        servir(archive);
        auto maj = creer(m_installation + QStringLiteral("/bin/corvelune"), delaiEssaiMs);
        maj->installerMiseAJour(annoncePour(archive));
        QVERIFY(maj->enCours());
        QTRY_VERIFY_WITH_TIMEOUT(!maj->enCours(), 20000);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), QStringLiteral("La nouvelle version ne peut pas démarrer sur cet ordinateur. Votre "
                                               "version actuelle a été gardée."));
        QCOMPARE(arborescence(m_bac), m_avant);
        QFile ancien(m_installation + QStringLiteral("/bin/corvelune"));
        QVERIFY(ancien.open(QIODevice::ReadOnly));
        QCOMPARE(ancien.readAll(), QByteArray("#!/bin/sh\necho ancienne\n"));
        QVERIFY(m_scripts.isEmpty());
        QCOMPARE(m_quitter, 0);
    }

    // Started again by the install script, after the new version failed to start or could not
    // be put in place, the old one says why at the launch check instead of offering the same
    // version again; later checks are as usual.
    void remiseEnPlace_data() {
        QTest::addColumn<bool>("nonDemarree");
        QTest::addColumn<QString>("message");
        QTest::newRow("nouvelle non démarrée")
            << true
            << QStringLiteral(
                   "La nouvelle version ne peut pas démarrer sur cet ordinateur. Votre version actuelle a été "
                   "gardée.");
        QTest::newRow("échange abandonné")
            << false
            << QStringLiteral(
                   "La nouvelle version n’a pas pu être mise en place. Votre version actuelle a été gardée.");
    }
    void remiseEnPlace() {
        QFETCH(bool, nonDemarree);
        QFETCH(QString, message);
        servir(archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant)));
        ParametresMiseAJour p = parametres(m_installation + QStringLiteral("/bin/corvelune"));
        (nonDemarree ? p.nouvelleNonDemarree : p.nouvelleNonInstallee) = true;
        MiseAJour maj(p);
        const qsizetype requetes = m_serveur->requetes().size();
        maj.rechercherEnSilence();
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), message);
        QVERIFY(!maj.enCours());
        QCOMPARE(m_serveur->requetes().size(), requetes);
        maj.rechercherEnSilence();
        QVERIFY(maj.enCours());
        QTRY_VERIFY_WITH_TIMEOUT(!maj.enCours(), 20000);
        QCOMPARE(m_serveur->requetes().size(), requetes + 1);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour non installée"});
    }

    // An install at the installer's own place made or updated by an earlier version holds no
    // mark (an earlier installer also put its icon at share/icons/corvelune.svg): an accepted
    // update goes through to the swap all the same, the folder put in place carries the mark,
    // and the next update is accepted too. A CMake prefix beside it, with the manifest an
    // earlier version left there, is still refused.
    void installationAnterieure_data() {
        QTest::addColumn<QStringList>("fichiers");
        QTest::newRow("disposition antérieure")
            << QStringList{"lib/corvelune/pdf.so", "share/icons/corvelune.svg", "share/corvelune/outils.zip"};
        QTest::newRow("disposition actuelle")
            << QStringList{"lib/corvelune/pdf.so", "share/applications/corvelune.desktop",
                           "share/icons/hicolor/scalable/apps/corvelune.svg"};
    }
    void installationAnterieure() {
        QFETCH(QStringList, fichiers);
        const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString destination = donnees + QStringLiteral("/corvelune-programme");
        QDir(destination).removeRecursively();
        // Both versions' programs do the folder exchange as the real one does; the new one proves
        // its start as soon as it runs.
        const QByteArray echange = "#!/bin/sh\nif [ \"$1\" = --echanger-dossiers ]; then exec " +
                                   ScriptInstallation::citer(QStringLiteral(CORVELUNE_PROGRAMME)).toUtf8() +
                                   " \"$@\"; fi\n";
        const auto nouveau = [&](const QString& version) {
            return echange + "if [ \"$1\" = --version ]; then echo 'corvelune " + version.toUtf8() +
                   "'; exit 0; fi\nrm -f \"$(dirname \"$0\")/../" + ScriptInstallation::kMarqueNonDemarree + "\"\n";
        };
        installerProgramme(destination, QStringLiteral("1.0.0"), kIdentifiant, echange + "echo ancienne\n");
        QVERIFY(QFile::remove(destination + QLatin1Char('/') + EmplacementProgramme::kMarqueur));
        for (const QString& fichier : fichiers) {
            QDir().mkpath(QFileInfo(destination + QLatin1Char('/') + fichier).absolutePath());
            QVERIFY(QFile(destination + QLatin1Char('/') + fichier).open(QIODevice::WriteOnly));
        }

        QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant, nouveau("1.1")));
        servir(archive);
        auto maj = creer(destination + QStringLiteral("/bin/corvelune"));
        maj->pid = 999999999; // already ended
        maj->installerMiseAJour(annoncePour(archive));
        QTRY_VERIFY_WITH_TIMEOUT(!maj->enCours(), 20000);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour prête"});
        QCOMPARE(m_scripts.size(), 1);
        const QString temporaire = QFileInfo(m_scripts.first()).absolutePath();
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {m_scripts.first()});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(EmplacementProgramme::lireManifeste(destination)->version, QStringLiteral("1.1"));
        QCOMPARE(arborescence(destination),
                 (QStringList{".installation-corvelune", "bin", "bin/corvelune", "manifest.json"}));
        QCOMPARE(lire(destination + QStringLiteral("/.installation-corvelune")), kMarque);
        QVERIFY(!QFileInfo::exists(destination + ScriptInstallation::kSuffixeSauvegarde));
        QVERIFY(!QFileInfo::exists(temporaire));

        EnvironnementTest::courant().reinitialiser();
        archive = archiveZip(entreesProgramme(QStringLiteral("1.2"), kIdentifiant, nouveau("1.2")));
        servir(archive);
        maj = creer(destination + QStringLiteral("/bin/corvelune"));
        maj->installerMiseAJour(annoncePour(archive, QStringLiteral("1.2")));
        QTRY_VERIFY_WITH_TIMEOUT(!maj->enCours(), 20000);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Mise à jour prête"});
        QCOMPARE(m_scripts.size(), 2);
        QCOMPARE(lire(QFileInfo(m_scripts.last()).absolutePath() + QStringLiteral("/contenu/corvelune/") +
                      EmplacementProgramme::kMarqueur),
                 kMarque);

        // ~/.local, where an earlier "cmake --install" left its manifest beside the user's data.
        const QString prefixe = QFileInfo(donnees).absolutePath();
        installerProgramme(prefixe, QStringLiteral("1.0.0"), kIdentifiant);
        QFile::remove(prefixe + QLatin1Char('/') + EmplacementProgramme::kMarqueur);
        EnvironnementTest::courant().reinitialiser();
        QCOMPARE(installer(annoncePour(archive, QStringLiteral("1.2")), prefixe + QStringLiteral("/bin/corvelune")),
                 QStringList{"informer:Installation impossible"});
        QCOMPARE(texteAlerte(), kImpossible.arg(prefixe));
        QDir(QFileInfo(m_scripts.last()).absolutePath()).removeRecursively();
        QDir(destination).removeRecursively();
        QDir(prefixe + QStringLiteral("/bin")).removeRecursively();
        QFile::remove(prefixe + QStringLiteral("/manifest.json"));
    }

    // A write the system refuses while unpacking (a full disk; here a file-size limit that the
    // small archive passes and its unpacked program does not) is said with the system's reason,
    // not as a broken update; nothing stays and the install is untouched.
    void ecritureRefusee() {
        QList<EntreeZip> entrees = entreesProgramme(
            QStringLiteral("1.1"), kIdentifiant, programmeQuiDemarre(QStringLiteral("1.1")) + QByteArray(1 << 20, '#'));
        entrees[2].compresse = true;
        const QByteArray archive = archiveZip(entrees);
        QVERIFY(archive.size() < 64 * 1024);
        servir(archive);
        rlimit avant = {};
        ::getrlimit(RLIMIT_FSIZE, &avant);
        const rlimit limite{256 * 1024, avant.rlim_max};
        const auto signalAvant = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limite);
        const QStringList questions = installer(annoncePour(archive));
        ::setrlimit(RLIMIT_FSIZE, &avant);
        std::signal(SIGXFSZ, signalAvant);
        QCOMPARE(questions, QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), QStringLiteral("La mise à jour n’a pas pu être décompressée. ") +
                                    QString::fromLocal8Bit(std::strerror(EFBIG)) + QLatin1Char('.'));
        QCOMPARE(arborescence(m_bac), m_avant);
        QVERIFY(m_scripts.isEmpty());
    }

    // The first window of a launch: an installed copy drops its mark and what an interrupted
    // update left beside it (a working folder with its partial archive), but keeps the backup,
    // which only the install script may remove. Another build touches nothing.
    void demarrageConfirme() {
        const QString marque = m_installation + QLatin1Char('/') + ScriptInstallation::kMarqueNonDemarree;
        const QString sauvegarde = m_installation + ScriptInstallation::kSuffixeSauvegarde;
        const QString reste = m_bac + QStringLiteral("/.corvelune-mise-a-jour-x1y2z3");
        QFile(marque).open(QIODevice::WriteOnly);
        installerProgramme(sauvegarde, QStringLiteral("0.9"), kIdentifiant);
        QDir().mkpath(reste);
        QFile partielle(reste + QStringLiteral("/mise-a-jour.zip"));
        QVERIFY(partielle.open(QIODevice::WriteOnly));
        partielle.write("PK\3\4 coupé");
        partielle.close();
        const QStringList avant = arborescence(m_bac);

        const QString arbre = m_bac + QStringLiteral("/build/src/corvelune");
        QDir().mkpath(QFileInfo(arbre).absolutePath());
        QFile::copy(m_installation + QStringLiteral("/bin/corvelune"), arbre);
        MiseAJour::confirmerDemarrage(parametres(arbre));
        QStringList attendu = avant;
        attendu << QStringLiteral("build") << QStringLiteral("build/src") << QStringLiteral("build/src/corvelune");
        attendu.sort();
        QCOMPARE(arborescence(m_bac), attendu);

        MiseAJour::confirmerDemarrage(parametres(m_installation + QStringLiteral("/bin/corvelune")));
        QVERIFY(!QFileInfo::exists(marque));
        QVERIFY(!QFileInfo::exists(reste));
        QCOMPARE(arborescence(sauvegarde),
                 (QStringList{".installation-corvelune", "bin", "bin/corvelune", "manifest.json"}));
        QCOMPARE(arborescence(m_installation),
                 (QStringList{".installation-corvelune", "bin", "bin/corvelune", "manifest.json"}));
    }

    // A copy that is not the installer's own folder of the program alone (a build tree, another
    // identifier, a shared prefix, an unmarked folder, someone else's) asks for no archive and
    // moves nothing; the alert names the place.
    void installationImpossible() {
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(archive);
        const qsizetype requetes = m_serveur->requetes().size();
        const QString arbre = m_bac + QStringLiteral("/build/src");
        QDir().mkpath(arbre);
        QFile::copy(m_installation + QStringLiteral("/bin/corvelune"), arbre + QStringLiteral("/corvelune"));
        const QString autre = m_bac + QStringLiteral("/autre");
        installerProgramme(autre, QStringLiteral("1.0.0"), QStringLiteral("corvelune.ailleurs"));
        // A prefix where an older install left a manifest (and even a mark) beside others' files.
        const QString prefixe = m_bac + QStringLiteral("/.local");
        installerProgramme(prefixe, QStringLiteral("1.0.0"), kIdentifiant);
        QDir().mkpath(prefixe + QStringLiteral("/share/keyrings"));
        QFile(prefixe + QStringLiteral("/share/keyrings/login.keyring")).open(QIODevice::WriteOnly);
        const QString sansMarque = m_bac + QStringLiteral("/sans marque");
        installerProgramme(sansMarque, QStringLiteral("1.0.0"), kIdentifiant);
        QFile::remove(sansMarque + QStringLiteral("/.installation-corvelune"));
        QList<QPair<QString, QString>> cas{{arbre + QStringLiteral("/corvelune"), arbre},
                                           {autre + QStringLiteral("/bin/corvelune"), autre + "/bin"},
                                           {prefixe + QStringLiteral("/bin/corvelune"), prefixe},
                                           {sansMarque + QStringLiteral("/bin/corvelune"), sansMarque}};
        // As after "sudo scripts/installer": the folder, in a place the user may write, is root's.
        const QString autrui = m_bac + QStringLiteral("/d’autrui");
        installerProgramme(autrui, QStringLiteral("1.0.0"), kIdentifiant);
        if (::geteuid() == 0) {
            const QStringList chemins = arborescence(autrui) << QString();
            for (const QString& chemin : chemins)
                QCOMPARE(::lchown(QFile::encodeName(autrui + '/' + chemin).constData(), 65534, 65534), 0);
            cas.append({autrui + QStringLiteral("/bin/corvelune"), autrui});
        }
        const QStringList avant = arborescence(m_bac);
        for (const auto& [executable, dossier] : cas) {
            EnvironnementTest::courant().reinitialiser();
            QCOMPARE(installer(annoncePour(archive), executable), QStringList{"informer:Installation impossible"});
            QCOMPARE(texteAlerte(), kImpossible.arg(dossier));
        }
        QCOMPARE(m_serveur->requetes().size(), requetes);
        QVERIFY(EnvironnementTest::courant().annonces().annonces().isEmpty());
        QCOMPARE(arborescence(m_bac), avant);
        QVERIFY(m_scripts.isEmpty());
    }

    // Something foreign put in the folder during the download: checked again before the swap is
    // started, nothing is swapped and the working folder goes.
    void changeAvantEchange() {
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(archive);
        auto maj = creer(m_installation + QStringLiteral("/bin/corvelune"));
        maj->installerMiseAJour(annoncePour(archive));
        QVERIFY(maj->enCours());
        QFile etranger(m_installation + QStringLiteral("/bin/autre-programme"));
        QVERIFY(etranger.open(QIODevice::WriteOnly));
        etranger.close();
        QTRY_VERIFY_WITH_TIMEOUT(!maj->enCours(), 20000);
        QCOMPARE(EnvironnementTest::questionsPosees(), QStringList{"informer:Installation impossible"});
        QCOMPARE(texteAlerte(), kImpossible.arg(m_installation));
        QVERIFY(m_scripts.isEmpty());
        QCOMPARE(m_quitter, 0);
        QStringList attendu = m_avant;
        attendu << QStringLiteral("corvelune programme's/bin/autre-programme");
        attendu.sort();
        QCOMPARE(arborescence(m_bac), attendu);
    }

    void parentNonModifiable() {
        if (::geteuid() == 0)
            QSKIP("root may write anywhere");
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(archive);
        const qsizetype requetes = m_serveur->requetes().size();
        QFile(m_bac).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QStringList questions = installer(annoncePour(archive));
        QFile(m_bac).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(questions, QStringList{"informer:Installation impossible"});
        QVERIFY(texteAlerte().contains(m_bac));
        QCOMPARE(m_serveur->requetes().size(), requetes);
    }

    void scriptNonDemarre() {
        const QByteArray archive = archiveZip(entreesProgramme(QStringLiteral("1.1"), kIdentifiant));
        servir(archive);
        m_scriptDemarre = false;
        QCOMPARE(installer(annoncePour(archive)), QStringList{"informer:Mise à jour non installée"});
        QCOMPARE(texteAlerte(), QStringLiteral("L’installation n’a pas pu démarrer."));
        QCOMPARE(m_quitter, 0);
        QCOMPARE(arborescence(m_bac), m_avant);
    }
};

CORVELUNE_TEST_MAIN(TestInstallationMiseAJour)
#include "tst_installationMiseAJour.moc"

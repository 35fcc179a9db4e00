// Settings kept on a disk that keeps no permissions (an exFAT USB drive, a partition shared with
// Windows, an SMB share: every folder and file shows the mode the mount gives, a change of mode
// is dropped): the program starts there, on the first launch and the next, reads back what it
// saved, and says once, after home's sentence and heard whole, what other accounts can do with
// the settings and sites there (read them, change them, or both), judged by what the folders and
// the private files show. One that the volume gives to another account is still refused. An
// older program's folder that other accounts may change is not read, and the user is told why.
#include "Assemblage.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/VerrouInstance.h"
#include "settings/Reglages.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include <algorithm>
#include <functional>

#include <unistd.h>

namespace {
const Site kSite{QStringLiteral("Banque"), QStringLiteral("https://banque.fr/")};

// The volume's folders for the program's data and defaults.
struct Volume {
    QString racine;
    QString donnees;
    QString reglages;

    // `reglagesSurLeVolume` false: the user defaults stay in a folder of an ordinary disk.
    explicit Volume(const QString& nom, Dossiers::VolumeSimule simule = {}, bool reglagesSurLeVolume = true)
        : racine(EnvironnementTest::courant().racine() + QLatin1Char('/') + nom),
          donnees(racine + QStringLiteral("/share")),
          reglages(reglagesSurLeVolume
                       ? racine + QStringLiteral("/config")
                       : EnvironnementTest::courant().racine() + QLatin1Char('/') + nom + QStringLiteral("-config")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(donnees));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(reglages));
        Dossiers::simulerVolumeSansDroits(racine, simule);
    }
    ~Volume() { Dossiers::simulerVolumeSansDroits(QString()); }
};
} // namespace

class TestVolumeSansDroits : public QObject {
    Q_OBJECT

    // One launch as the program runs it (the check before anything is read, the lock, then the
    // application up to its home window); `pendant` looks at the settings while home is up.
    // `apres`: what is heard after home's own sentence, each whole (nothing cut it off).
    void lancer(QStringList& apres, const std::function<void(Reglages&)>& pendant = {}) {
        auto& annonces = EnvironnementTest::courant().annonces();
        annonces.vider();
        Dialogues::courant().oublierQuestions();
        const std::optional<Dossiers::Mefiance> mefiance = Dossiers::verifierConfiance();
        QVERIFY2(!mefiance, qPrintable(mefiance ? mefiance->chemin : QString()));
        VerrouInstance verrou;
        QCOMPARE(verrou.prendre(0), VerrouInstance::Resultat::Pris);

        Assemblage assemblage;
        Application& app = assemblage.application();
        bool termine = false;
        app.terminer = [&termine] { termine = true; };
        app.lancer();
        QTRY_VERIFY(app.accueilExistant() && app.accueilExistant()->fenetre()->isVisible());
        if (pendant)
            pendant(assemblage.reglages());
        const QStringList entendues = annonces.entendues();
        const auto accueil = std::find_if(entendues.begin(), entendues.end(), [](const QString& phrase) {
            return phrase.startsWith(QStringLiteral("Accueil de corvelune."));
        });
        QVERIFY2(accueil != entendues.end(), qPrintable(entendues.join(QLatin1Char('\n'))));
        apres = QStringList(accueil + 1, entendues.end());
        // Said once: none was announced and then replaced before it was heard.
        for (const QString& avis : std::as_const(apres))
            QCOMPARE(annonces.annonces().count(avis), 1);
        app.quitter();
        QTRY_VERIFY(termine);
    }

private slots:
    void initTestCase() { qputenv("CORVELUNE_SANS_ECRAN_DEMARRAGE", "1"); }

    void init() { EnvironnementTest::courant().reinitialiser(); }

    void deuxLancements() {
        const Volume volume(QStringLiteral("exfat"));
        const QString avis =
            QStringLiteral("Les dossiers %1/corvelune et %2/corvelune sont sur des disques qui ne protègent pas leurs "
                           "fichiers : les autres comptes de cet ordinateur peuvent lire et modifier vos réglages et "
                           "vos sites.")
                .arg(volume.reglages, volume.donnees);
        // First launch: French, then no start-up password.
        Dialogues::courant().repondre({0, 1});
        for (const bool premier : {true, false}) {
            QStringList apres;
            lancer(apres, [premier](Reglages& reglages) {
                if (premier) {
                    Configuration copie = reglages.config;
                    copie.sites.append(kSite);
                    QVERIFY(reglages.sauvegarderConfiguration(copie));
                } else {
                    // The saved settings are read back: no question, the site is there.
                    QVERIFY2(Dialogues::courant().questions().isEmpty(),
                             qPrintable(EnvironnementTest::questionsPosees().join(QLatin1Char(','))));
                    QCOMPARE(reglages.config.sites, QList<Site>{kSite});
                }
            });
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(apres.value(0), avis);
        }
        QCOMPARE(lireConfiguration(volume.donnees + QStringLiteral("/corvelune/configuration.json"))->sites,
                 QList<Site>{kSite});
    }

    // Each folder is judged with the private files it holds, by what each class of accounts (the
    // group's members, everyone else) can reach through the folder: a mount that makes folders
    // look private and files open, or the reverse, is said as it is, and nothing is said when
    // nobody else can reach them.
    void ceQuePeuventLesAutres_data() {
        QTest::addColumn<uint>("modeDossiers");
        QTest::addColumn<uint>("modeFichiers");
        QTest::addColumn<bool>("reglagesSurLeVolume");
        QTest::addColumn<QString>("attendu"); // <reglages>: the defaults' folder, <programme>: the program's
        const QString deux = QStringLiteral(
            "Les dossiers <reglages> et <programme> sont sur des disques qui ne protègent pas leurs fichiers : les "
            "autres comptes de cet ordinateur peuvent %1 vos réglages et vos sites.");
        const QString lireEtModifier = deux.arg("lire et modifier");
        QTest::newRow("fichiers seuls ouverts en écriture (dmask=022,fmask=000)")
            << 0755u << 0777u << true << lireEtModifier;
        QTest::newRow("partage CIFS dir_mode=0755,file_mode=0666") << 0755u << 0666u << true << lireEtModifier;
        QTest::newRow("ouverts en lecture seulement (umask=022)") << 0755u << 0644u << true << deux.arg("lire");
        QTest::newRow("au groupe en lecture (umask=027)") << 0750u << 0640u << true << deux.arg("lire");
        QTest::newRow("dossiers seuls ouverts en écriture (dmask=000,fmask=077)")
            << 0777u << 0700u << true << deux.arg("modifier");
        QTest::newRow("dossier du programme seul sur le disque")
            << 0755u << 0644u << false
            << QStringLiteral(
                   "Le dossier <programme> est sur un disque qui ne protège pas ses fichiers : les autres comptes de "
                   "cet ordinateur peuvent lire vos réglages et vos sites.");
        QTest::newRow("fichiers ouverts dans des dossiers fermés (dmask=077,fmask=000)")
            << 0700u << 0777u << true << QString();
        // The group may enter but not read, the others may read but not enter.
        QTest::newRow("personne n’a tout le chemin") << 0750u << 0604u << true << QString();
        QTest::newRow("tout privé (umask=077)") << 0700u << 0600u << true << QString();
    }
    void ceQuePeuventLesAutres() {
        QFETCH(uint, modeDossiers);
        QFETCH(uint, modeFichiers);
        QFETCH(bool, reglagesSurLeVolume);
        QFETCH(QString, attendu);
        const Volume volume(QString::fromUtf8(QTest::currentDataTag()),
                            {.modeDossiers = modeDossiers, .modeFichiers = modeFichiers}, reglagesSurLeVolume);
        Dialogues::courant().repondre({0, 1});
        QStringList apres;
        lancer(apres);
        if (QTest::currentTestFailed())
            return;
        if (attendu.isEmpty()) {
            QVERIFY2(apres.filter(QStringLiteral("ne protège")).isEmpty(), qPrintable(apres.join(QLatin1Char('\n'))));
            return;
        }
        attendu.replace(QStringLiteral("<reglages>"), volume.reglages + QStringLiteral("/corvelune"));
        attendu.replace(QStringLiteral("<programme>"), volume.donnees + QStringLiteral("/corvelune"));
        QCOMPARE(apres.value(0), attendu);
    }

    // An older program's folder that other accounts may change could hold sites or a removed
    // password planted there: its settings are not taken, and the user hears why once home is
    // up, instead of a first launch without a word. Once settled, the next launch says nothing.
    void ancienDossierRefuseDit() {
        const QString racine = EnvironnementTest::courant().racine() + QStringLiteral("/ancien");
        qputenv("XDG_DATA_HOME", QFile::encodeName(racine + QStringLiteral("/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(racine + QStringLiteral("/config")));
        const QString ancien = racine + QStringLiteral("/share/Navigateur de sites");
        Configuration plantee;
        plantee.sans_mot_de_passe = true;
        plantee.sites = {kSite};
        ecrireFichier(ancien + QStringLiteral("/configuration.json"), plantee.versTexteJson());
        QVERIFY(QFile::setPermissions(ancien, QFile::Permissions(0x7777)));
        const QString avis = QStringLiteral("Le dossier %1 reste modifiable par d’autres comptes. Pour protéger vos "
                                            "sites, corvelune n’a pas lu les anciens réglages qui s’y trouvent.")
                                 .arg(ancien);
        Dialogues::courant().repondre({0, 1});
        for (const bool premier : {true, false}) {
            QStringList apres;
            lancer(apres, [](Reglages& reglages) { QVERIFY(reglages.config.sites.isEmpty()); });
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(apres.count(avis), premier ? 1 : 0);
            if (premier)
                QCOMPARE(apres.value(0), avis);
        }
    }

    // On such a volume mounted for another account, every folder shows that account as its owner:
    // the first launch already names the settings folder as another account's, instead of
    // failing later as unwritable, and puts nothing in it.
    void volumeDUnAutreCompte() {
        const Volume volume(QStringLiteral("autre"), {.proprietaire = int(::geteuid()) + 1});
        const std::optional<Dossiers::Mefiance> mefiance = Dossiers::verifierConfiance();
        QVERIFY(mefiance);
        QCOMPARE(mefiance->chemin, volume.reglages + QStringLiteral("/corvelune"));
        QCOMPARE(mefiance->raison, Dossiers::Mefiance::Raison::AutreCompte);
        QVERIFY(mefiance->reglages);
        QVERIFY(QDir(mefiance->chemin).isEmpty());
    }
};

CORVELUNE_TEST_MAIN(TestVolumeSansDroits)
#include "tst_volumeSansDroits.moc"

// Settings kept on a disk that keeps no permissions (an exFAT USB drive mounted umask=000: every
// file shows 0777, a change of mode is dropped): the program starts there, on the first launch
// and the next, reads back what it saved, and says once, after home's sentence and heard whole,
// that other accounts can read and change those folders. One that the volume gives to another
// account is still refused.
#include "Assemblage.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/VerrouInstance.h"
#include "settings/Reglages.h"
#include "support/EnvironnementTest.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace {
const Site kSite{QStringLiteral("Banque"), QStringLiteral("https://banque.fr/")};

// The volume's folders for the program's data and defaults.
struct Volume {
    QString racine;
    QString donnees;
    QString reglages;

    explicit Volume(const QString& nom, int proprietaire = -1)
        : racine(EnvironnementTest::courant().racine() + QLatin1Char('/') + nom),
          donnees(racine + QStringLiteral("/share")), reglages(racine + QStringLiteral("/config")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(donnees));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(reglages));
        Dossiers::simulerVolumeSansDroits(racine, proprietaire);
    }
    ~Volume() { Dossiers::simulerVolumeSansDroits(QString()); }
};
} // namespace

class TestVolumeSansDroits : public QObject {
    Q_OBJECT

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
            auto& annonces = EnvironnementTest::courant().annonces();
            annonces.vider();
            Dialogues::courant().oublierQuestions();
            // As the program starts: the check before anything is read, then the lock.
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
            Reglages& reglages = assemblage.reglages();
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
            // Said once, after home's own sentence, and heard whole.
            const QStringList entendues = annonces.entendues();
            QCOMPARE(annonces.annonces().count(avis), 1);
            const auto accueil = std::find_if(entendues.begin(), entendues.end(), [](const QString& phrase) {
                return phrase.startsWith(QStringLiteral("Accueil de corvelune."));
            });
            QVERIFY2(accueil != entendues.end(), qPrintable(entendues.join(QLatin1Char('\n'))));
            QVERIFY2(accueil + 1 != entendues.end() && *(accueil + 1) == avis,
                     qPrintable(entendues.join(QLatin1Char('\n'))));
            app.quitter();
            QTRY_VERIFY(termine);
        }
        QCOMPARE(lireConfiguration(volume.donnees + QStringLiteral("/corvelune/configuration.json"))->sites,
                 QList<Site>{kSite});
    }

    // On such a volume mounted for another account, every folder shows that account as its owner:
    // the first launch already names the settings folder as another account's, instead of
    // failing later as unwritable, and puts nothing in it.
    void volumeDUnAutreCompte() {
        const Volume volume(QStringLiteral("autre"), int(::geteuid()) + 1);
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

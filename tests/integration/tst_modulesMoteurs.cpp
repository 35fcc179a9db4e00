// The engines only one tool needs are modules opened on first use: without them (missing, or not
// loadable) the program starts to its home list and opens the site browser and the calculator
// without loading any engine library, and each tool that needs one says its own failure
// sentence. From the build tree they are found, and loaded only when first asked for.
#include "Assemblage.h"
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "app/widgets/KeyTableView.h"
#include "documents/ReconnaissanceTexte.h"
#include "documents/ui/LecteurDocuments.h"
#include "downloader/ArchiveOutils.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/LecteurFlux.h"
#include "platform/ModuleMoteur.h"
#include "podcasts/LecteurPodcast.h"
#include "radio/LecteurRadio.h"
#include "settings/Hachage.h"
#include "settings/ui/ControleurSites.h"
#include "support/EnvironnementTest.h"
#include "updater/DeballageArchive.h"
#include "voice/Dictation.h"

#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The engine libraries mapped into this process now.
QStringList bibliothequesMoteurs() {
    QFile cartes(QStringLiteral("/proc/self/maps"));
    if (!cartes.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps illisible")};
    const QByteArray texte = cartes.readAll();
    QStringList trouvees;
    for (const char* nom :
         {"libmpv.so", "libpoppler", "libtesseract", "libpocketsphinx", "libpulse", "libarchive", "libcrypto"})
        if (texte.contains(nom))
            trouvees << QString::fromLatin1(nom);
    return trouvees;
}

void ecrirePdf(const QString& chemin) {
    QPdfWriter ecrivain(chemin);
    QPainter peintre(&ecrivain);
    peintre.drawText(QPointF(100, 100), QStringLiteral("Une page de texte lisible par le lecteur de documents."));
}

} // namespace

class TestModulesMoteurs : public QObject {
    Q_OBJECT

    static void choisirLigne(Accueil* accueil, const QString& outil) {
        const int ligne = int(accueil->outils().indexOf(outil));
        QVERIFY2(ligne >= 0, qPrintable(outil));
        accueil->table()->setCurrentIndex(accueil->table()->model()->index(ligne, 0));
        QTest::keyClick(accueil->table(), Qt::Key_Return);
    }

    // The launch as a user sees it, to the home list shown and announced; `termine` turns true
    // when the program has quit.
    static void lancerJusquALAccueil(Application& app, bool& termine) {
        Dialogues::courant().repondre({1}); // first launch: no start-up password
        app.terminer = [&termine] { termine = true; };
        app.lancer();
        QTRY_VERIFY(app.accueilExistant() && app.accueilExistant()->fenetre()->isVisible());
        Dialogues::courant().arreterScript();
        QTRY_VERIFY(EnvironnementTest::courant().annonces().annonces().join('\n').contains(
            QStringLiteral("Accueil de corvelune. ")));
    }

private slots:
    void initTestCase() {
        qputenv("CORVELUNE_SANS_ECRAN_DEMARRAGE", "1");
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("fr"));
    }

    void cleanup() {
        ModuleMoteur::definirDossier({});
        Dialogues::courant().arreterScript();
    }

    void sansModules_data() {
        QTest::addColumn<bool>("illisibles");
        QTest::newRow("absents") << false;
        QTest::newRow("illisibles") << true;
    }

    void sansModules() {
        QFETCH(bool, illisibles);
        auto& annonces = EnvironnementTest::courant().annonces();
        annonces.vider();
        QTemporaryDir dossier;
        if (illisibles)
            for (const char* nom : {"flux", "documents", "bureautique", "voix", "sons", "archives", "deballage",
                                    "chiffrement"}) {
                QFile module(dossier.filePath(QLatin1String(nom) + QStringLiteral(".so")));
                QVERIFY(module.open(QIODevice::WriteOnly));
                module.write("pas une bibliothèque");
            }
        ModuleMoteur::definirDossier(dossier.path());

        {
            // The home list, the site browser and the calculator, with no engine loaded.
            Assemblage assemblage;
            Application& app = assemblage.application();
            bool termine = false;
            lancerJusquALAccueil(app, termine);
            if (QTest::currentTestFailed())
                return;
            Accueil* accueil = app.accueilExistant();
            choisirLigne(accueil, QStringLiteral("Navigateur de sites"));
            QTRY_VERIFY(assemblage.sites().fenetre()->isVisible());
            app.ouvrirAccueil();
            choisirLigne(accueil, QStringLiteral("Calculatrice"));
            QTRY_VERIFY(app.calculatrice && app.calculatrice->fenetre()->isVisible());
            QLineEdit* champ = app.calculatrice->fenetre()->findChild<QLineEdit*>();
            QVERIFY(champ);
            QTest::keyClicks(champ, QStringLiteral("6×7"));
            QTest::keyClick(champ, Qt::Key_Return);
            QTRY_VERIFY(annonces.derniere().contains(QStringLiteral("égale 42")));
            QCOMPARE(bibliothequesMoteurs(), QStringList());
            app.quitter();
            QTRY_VERIFY(termine);
        }

        // Stream engine: the station player refuses, the episode player says its sentence.
        QVERIFY(!LecteurFlux::creer()->charger(QUrl(QStringLiteral("http://127.0.0.1:9/flux"))));
        LecteurRadio radio;
        QVERIFY(!radio.lire(StationRadio{QStringLiteral("a"),
                                         QStringLiteral("Radio A"),
                                         QStringLiteral("http://127.0.0.1:9/flux"),
                                         {},
                                         std::nullopt}));
        LecteurPodcast podcast(radio);
        annonces.vider();
        podcast.lireEpisode(
            EpisodePodcast{
                QStringLiteral("Épisode"), QStringLiteral("http://127.0.0.1:9/e.mp3"), std::nullopt, std::nullopt, {}},
            PodcastTrouve{QStringLiteral("Émission"), {}, QStringLiteral("http://127.0.0.1:9/rss")});
        QCOMPARE(annonces.derniere(),
                 QStringLiteral("Cet épisode ne peut pas être lu. Vérifiez votre connexion à Internet."));

        // Document reader: a readable PDF cannot be opened, an office file cannot be read.
        QTemporaryDir documents;
        const QString pdf = documents.filePath(QStringLiteral("Lettre.pdf"));
        ecrirePdf(pdf);
        {
            LecteurDocuments lecteur;
            lecteur.afficher();
            Dialogues::courant().oublierQuestions();
            Dialogues::courant().repondre({0});
            lecteur.ouvrirDocument(pdf);
            QTRY_VERIFY(!Dialogues::courant().questions().isEmpty());
            QCOMPARE(Dialogues::courant().questions().last().texte, QStringLiteral("Ce PDF n’a pas pu être ouvert."));
        }
        QVERIFY(!ReconnaissanceTexte::lireTexteDocument(pdf + QStringLiteral("x")).has_value());
        QCOMPARE(ReconnaissanceTexte::reconnaitreTexte(QImage(64, 64, QImage::Format_RGB32)), QString());

        // Archives: neither the downloader's tools nor an update can be unpacked.
        QCOMPARE(extraireOutils(pdf, {QStringLiteral("yt-dlp")}, documents.path()),
                 traduire("Décompression de %@ impossible.", {QStringLiteral("yt-dlp")}));
        QCOMPARE(DeballageArchive::deballer(pdf, documents.path()), DeballageArchive::Resultat::Impossible);

        // Voice: the recogniser is not available, and the dictation says so.
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("en"));
        Dictation dictee;
        const Dictation::Outcome issue = dictee.ecouter(0.1, 0.1);
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("fr"));
        QVERIFY(std::holds_alternative<Dictation::Failure>(issue));
        QCOMPARE(std::get<Dictation::Failure>(issue).message,
                 traduire("La reconnaissance vocale n'est pas disponible sur ce Mac pour la langue de corvelune."));

        // Secrets: no digest, so no password can ever match; random bytes come from the kernel.
        QCOMPARE(sha256Hexa(QStringLiteral("abc")), QString());
        QCOMPARE(pbkdf2Hexa(QStringLiteral("secret"), QStringLiteral("sel"), 1), QString());
        QVERIFY(octetsAleatoires(16).has_value());

        QCOMPARE(bibliothequesMoteurs(), QStringList());
    }

    // OpenSSL is no part of the launch: the home list is shown and announced without it, and
    // the first digest asked for loads it from the build tree.
    void chiffrementAuPremierUsage() {
        EnvironnementTest::courant().annonces().vider();
        Assemblage assemblage;
        Application& app = assemblage.application();
        bool termine = false;
        lancerJusquALAccueil(app, termine);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!bibliothequesMoteurs().contains(QStringLiteral("libcrypto")));
        QCOMPARE(sha256Hexa(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        QVERIFY(bibliothequesMoteurs().contains(QStringLiteral("libcrypto")));
        app.quitter();
        QTRY_VERIFY(termine);
    }

    // From the build tree the stream engine is found and loaded by the first player made.
    void depuisLaConstruction() {
        QVERIFY(!bibliothequesMoteurs().contains(QStringLiteral("libmpv.so")));
        QVERIFY(LecteurFlux::creer()->charger(QUrl(QStringLiteral("http://127.0.0.1:9/flux"))));
        QVERIFY(bibliothequesMoteurs().contains(QStringLiteral("libmpv.so")));
    }
};

CORVELUNE_TEST_MAIN(TestModulesMoteurs)
#include "tst_modulesMoteurs.moc"

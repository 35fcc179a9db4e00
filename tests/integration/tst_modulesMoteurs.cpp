// The engines only one tool needs are modules opened on first use: without them (missing, or not
// loadable) the program starts to its home list and opens the site browser and the calculator
// without loading any engine library, and each tool that needs one says its own failure
// sentence. From the build tree they are found, and loaded only when first asked for. A module
// that is there but unusable (cut short, left from another build, of another version) is absent
// too: without the sealing module the password prompts say that corvelune cannot check the
// password and must be reinstalled, and the settings file is left as it was.
#include "Assemblage.h"
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "app/widgets/DialoguesFenetres.h"
#include "app/widgets/KeyTableView.h"
#include "contacts/ImportGoogle.h"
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
#include "settings/Reglages.h"
#include "settings/ui/ControleurSites.h"
#include "support/EnvironnementTest.h"
#include "support/PiloteDialogues.h"
#include "support/ReglagesScelles.h"
#include "support/ServeurHttpTest.h"
#include "updater/DeballageArchive.h"
#include "updater/ParametresMiseAJour.h"
#include "updater/ui/MiseAJour.h"
#include "voice/Dictation.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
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

const QString kMdp = QStringLiteral("Mon mot de passe");
const QString kReinstaller = QStringLiteral("Réinstallation nécessaire");

QByteArray lire(const QString& chemin) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

bool ecrire(const QString& chemin, const QByteArray& octets) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::WriteOnly) && fichier.write(octets) == octets.size();
}

// An install's module folder in `racine`: every module of the build, the sealing one as `faute`
// says: "absent", "tronque" (cut inside what the loader maps), or one of the faulty builds
// ("symbole": an undefined function, "version", "taille": a table of another size).
QString installerModules(const QString& racine, const QString& faute) {
    const QString dossier = racine + QStringLiteral("/lib/corvelune");
    QDir().mkpath(dossier);
    const QDir construction(QStringLiteral(CORVELUNE_MODULES));
    for (const QString& nom : construction.entryList({QStringLiteral("*.so")}, QDir::Files))
        if (nom != QLatin1String("chiffrement.so"))
            QFile::copy(construction.filePath(nom), dossier + u'/' + nom);
    const QString chiffrement = dossier + QStringLiteral("/chiffrement.so");
    const QByteArray module = lire(construction.filePath(QStringLiteral("chiffrement.so")));
    if (faute == QLatin1String("tronque"))
        ecrire(chiffrement, module.left(module.size() / 3));
    else if (faute != QLatin1String("absent"))
        QFile::copy(QStringLiteral(CORVELUNE_MODULES_FAUTIFS "/chiffrement-%1.so").arg(faute), chiffrement);
    return dossier;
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
            for (const char* nom :
                 {"flux", "documents", "bureautique", "voix", "sons", "archives", "deballage", "chiffrement"}) {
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

        // Stream engine: the station player refuses, the episode player says that the engine is missing.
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
                 QStringLiteral("corvelune ne peut lire ni les radios ni les podcasts, car l’un de "
                                "ses propres fichiers manque ou est abîmé. Réinstallez corvelune."));

        // Document reader: a readable PDF and an office file are not blamed, the missing engine is.
        QTemporaryDir documents;
        const QString pdf = documents.filePath(QStringLiteral("Lettre.pdf"));
        ecrirePdf(pdf);
        const QString office = documents.filePath(QStringLiteral("Lettre.docx"));
        QVERIFY(ecrire(office, QByteArray("PK\x03\x04", 4) + QByteArray(200, 'a')));
        for (const QString& chemin : {pdf, office}) {
            LecteurDocuments lecteur;
            lecteur.afficher();
            Dialogues::courant().oublierQuestions();
            Dialogues::courant().repondre({0});
            lecteur.ouvrirDocument(chemin);
            QTRY_VERIFY(!Dialogues::courant().questions().isEmpty());
            QCOMPARE(Dialogues::courant().questions().last().texte,
                     QStringLiteral("corvelune ne peut pas lire ce genre de document, car l’un de ses propres fichiers "
                                    "manque ou est abîmé. Réinstallez corvelune."));
        }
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
                 QStringLiteral("corvelune ne peut pas reconnaître la voix, car l’un de ses propres fichiers manque ou "
                                "est abîmé. Réinstallez corvelune."));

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

    void fichierEntier_data() {
        QTest::addColumn<qint64>("longueur");
        QTest::addColumn<bool>("entier");
        const qint64 taille = QFileInfo(QStringLiteral(CORVELUNE_MODULES "/chiffrement.so")).size();
        QTest::newRow("entier") << taille << true;
        QTest::newRow("suivi d’octets en trop") << taille + 64 << true;
        QTest::newRow("dernier octet en moins") << taille - 1 << false;
        QTest::newRow("coupé dans ce qui est chargé") << taille / 3 << false;
        QTest::newRow("coupé dans les en-têtes") << qint64(100) << false;
        QTest::newRow("coupé dans l’en-tête") << qint64(40) << false;
        QTest::newRow("vide") << qint64(0) << false;
    }

    // A copy of a module is whole only when it is as long as its own headers say: a single byte
    // missing at the end is a partial copy.
    void fichierEntier() {
        QFETCH(qint64, longueur);
        QFETCH(bool, entier);
        QByteArray octets = lire(QStringLiteral(CORVELUNE_MODULES "/chiffrement.so"));
        octets = longueur <= octets.size() ? octets.left(longueur) : octets + QByteArray(longueur - octets.size(), 0);
        QTemporaryDir dossier;
        const QString copie = dossier.filePath(QStringLiteral("chiffrement.so"));
        QVERIFY(ecrire(copie, octets));
        QCOMPARE(ModuleMoteur::fichierEntier(copie), entier);
    }

    void chiffrementInutilisable_data() {
        QTest::addColumn<QString>("faute");
        for (const char* faute : {"absent", "tronque", "symbole", "version", "taille"})
            QTest::newRow(faute) << QString::fromLatin1(faute);
    }

    // With the sealing module unusable, the launch's unlock prompt, driven with keys, takes the
    // right password and says that corvelune cannot check it (never that it is wrong); the
    // launch ends, and the settings file is left byte for byte.
    void chiffrementInutilisable() {
        QFETCH(QString, faute);
        Dialogues::installer(std::make_unique<DialoguesFenetres>());
        definirIterationsPbkdf2(1000);
        const QString fichier = Reglages().cheminFichier();
        const auto effacer = qScopeGuard([&] { QFile::remove(fichier); });
        {
            // Sealed sites behind a password, made with the build's own module.
            Reglages reglages;
            Configuration c;
            c.sites = {{QStringLiteral("Le Monde"), QStringLiteral("https://www.lemonde.fr")}};
            QVERIFY(creerReglagesScelles(reglages, kMdp, c));
            Dialogues::courant().arreterScript();
        }
        const QByteArray avant = lire(fichier);
        QVERIFY(avant.contains("coffre"));

        QTemporaryDir installation;
        ModuleMoteur::definirDossier(installerModules(installation.path(), faute));
        Assemblage assemblage;
        Application& app = assemblage.application();
        bool termine = false;
        app.terminer = [&termine] { termine = true; };
        PiloteDialogues pilote;
        QStringList textes;
        pilote
            .apres([](QWidget* d) {
                PiloteDialogues::taper(d, kMdp);
                PiloteDialogues::touche(d, Qt::Key_Return);
            })
            .apres([&textes](QWidget* d) {
                for (const QLabel* etiquette : d->findChildren<QLabel*>())
                    textes << etiquette->text();
                PiloteDialogues::touche(d, Qt::Key_Return);
            });
        app.lancer();
        QTRY_VERIFY(termine);
        VERIFIER_PILOTE(pilote);
        QCOMPARE(pilote.titres(), QStringList({QStringLiteral("Déverrouiller corvelune"), kReinstaller}));
        QVERIFY2(textes.contains(QStringLiteral("corvelune ne peut pas vérifier le mot de passe, car l’un de ses "
                                                "propres fichiers manque ou est abîmé. Réinstallez corvelune : vos "
                                                "sites et vos réglages ne sont pas touchés.")),
                 qPrintable(textes.join(u'\n')));
        QVERIFY(!app.accueilExistant());
        QCOMPARE(lire(fichier), avant);
        QCOMPARE(QDir(QFileInfo(fichier).path()).entryList({QStringLiteral("configuration*")}, QDir::Files),
                 QStringList({QStringLiteral("configuration.json")}));
    }

    // Every other way to the sealing module says its own sentence when the module is missing:
    // the recovery key typed at the prompt, creating a password, the options that confirm the
    // password, and a save that must seal the sites and contacts. No file changes.
    void chiffrementAbsentAilleurs() {
        definirIterationsPbkdf2(1000);
        QTemporaryDir racine;
        Reglages::Emplacements emplacements;
        emplacements.dossier = racine.filePath(QStringLiteral("corvelune"));
        Reglages reglages(emplacements);
        Dialogues& dialogues = Dialogues::courant();
        QVERIFY(creerReglagesScelles(reglages, kMdp));
        const QByteArray avant = lire(reglages.cheminFichier());

        QTemporaryDir installation;
        ModuleMoteur::definirDossier(installerModules(installation.path(), QStringLiteral("absent")));
        const auto derniere = [&dialogues] {
            const auto& q = dialogues.questions().last();
            return q.titre + u'|' + q.texte;
        };
        const QString suite = QStringLiteral(", car l’un de ses propres fichiers manque ou est abîmé. Réinstallez "
                                             "corvelune");

        // "Mot de passe oublié", then the key: back to the prompt, cancelled.
        ResultatPage oubli{2, {QString()}, {}};
        ResultatPage annule{1, {QString()}, {}};
        dialogues.oublierQuestions();
        dialogues.repondre(
            {QVariant::fromValue(oubli), QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV"), QVariant::fromValue(annule)});
        QVERIFY(!reglages.demanderMotDePasse());
        QCOMPARE(dialogues.questions().size(), 4);
        QCOMPARE(dialogues.questions().at(2).titre + u'|' + dialogues.questions().at(2).texte,
                 kReinstaller + QStringLiteral("|corvelune ne peut pas vérifier la clé de récupération") + suite +
                     QStringLiteral(" : vos sites et vos réglages ne sont pas touchés."));

        // Creating a password: said before the new password is asked for.
        dialogues.oublierQuestions();
        dialogues.repondre({});
        QVERIFY(!reglages.creerMotDePasse());
        QCOMPARE(dialogues.questions().size(), 1);
        QCOMPARE(derniere(),
                 kReinstaller + QStringLiteral("|corvelune ne peut pas créer de mot de passe") + suite + u'.');

        // The options that confirm the password first.
        for (auto option :
             {&Reglages::changerMotDePasse, &Reglages::basculerMotDePasseAuDemarrage, &Reglages::supprimerMotDePasse}) {
            dialogues.oublierQuestions();
            dialogues.repondre({QVariant::fromValue(ResultatPage{0, {kMdp}, {}})});
            (reglages.*option)();
            QCOMPARE(dialogues.questions().size(), 2);
            QCOMPARE(derniere(), kReinstaller + QStringLiteral("|corvelune ne peut pas vérifier le mot de passe") +
                                     suite + QStringLiteral(" : vos sites et vos réglages ne sont pas touchés."));
        }
        QCOMPARE(lire(reglages.cheminFichier()), avant);

        // A save that must seal the lists, the vault key open from before the module went.
        dialogues.oublierQuestions();
        QVERIFY(reglages.cleCoffre);
        QVERIFY(!reglages.enregistrerContactsConfiguration(
            {Contact{QStringLiteral("Durand"), QStringLiteral("Anne"), {}, {}, {}}}));
        QCOMPARE(derniere(),
                 QStringLiteral("Sauvegarde impossible|corvelune ne peut pas chiffrer vos sites") + suite + u'.');
        QCOMPARE(lire(reglages.cheminFichier()), avant);

        // An update check: no notice can be trusted, and the connection is not blamed.
        ServeurHttpTest serveur;
        ParametresMiseAJour parametres = ParametresMiseAJour::pourServeur(serveur.adresse(QString()).toString());
        parametres.cleAnnonce = QString::fromLatin1(QByteArray(32, 'k').toBase64());
        MiseAJour miseAJour(parametres);
        dialogues.oublierQuestions();
        miseAJour.rechercher(false);
        QCOMPARE(derniere(),
                 kReinstaller + QStringLiteral("|corvelune ne peut pas vérifier les mises à jour") + suite + u'.');
        QVERIFY(!miseAJour.enCours());
        QVERIFY(serveur.requetes().isEmpty());

        // A Google import: told as such, not as a connection to retry.
        ParametresGoogle google;
        google.identifiantClient = QStringLiteral("123-test.apps.googleusercontent.com");
        google.adresseAutorisation = google.adresseJeton = google.adresseRevocation = google.adresseContacts =
            serveur.adresse(QStringLiteral("/google"));
        QNetworkAccessManager reseau;
        ImportGoogle import(google, &reseau);
        std::optional<IssueImportGoogle> issue;
        connect(&import, &ImportGoogle::termine, this, [&issue](const IssueImportGoogle& i) { issue = i; });
        import.importer();
        QTRY_VERIFY(issue.has_value());
        QVERIFY(issue->erreur.has_value());
        QCOMPARE(messageErreurGoogle(*issue->erreur),
                 QStringLiteral("corvelune ne peut pas se connecter à Google") + suite + u'.');
        QVERIFY(serveur.requetes().isEmpty());
        dialogues.arreterScript();
    }

    // From the build tree the stream engine is found and loaded by the first player made, and
    // every module opens in the program with all its symbols bound.
    void depuisLaConstruction() {
        QVERIFY(!bibliothequesMoteurs().contains(QStringLiteral("libmpv.so")));
        QVERIFY(LecteurFlux::creer()->charger(QUrl(QStringLiteral("http://127.0.0.1:9/flux"))));
        QVERIFY(bibliothequesMoteurs().contains(QStringLiteral("libmpv.so")));
        for (const QString& module :
             QDir(QStringLiteral(CORVELUNE_MODULES)).entryList({QStringLiteral("*.so")}, QDir::Files))
            QVERIFY2(ModuleMoteur::present(qPrintable(module.chopped(3))), qPrintable(module));
    }
};

CORVELUNE_TEST_MAIN(TestModulesMoteurs)
#include "tst_modulesMoteurs.moc"

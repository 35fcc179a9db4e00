// The assembled program starts to its home list and every built tool opens from it and comes back.
#include "Assemblage.h"
#include "app/ui/Accueil.h"
#include "app/ui/Application.h"
#include "app/ui/BarreMenus.h"
#include "app/widgets/KeyTableView.h"
#include "contacts/ui/Contacts.h"
#include "contacts/ui/TableContacts.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/LecteurFlux.h"
#include "podcasts/LecteurPodcast.h"
#include "podcasts/MemoirePodcasts.h"
#include "podcasts/ui/Podcasts.h"
#include "podcasts/ui/TablePodcasts.h"
#include "radio/AnnuaireRadio.h"
#include "radio/FavorisRadio.h"
#include "settings/RegistreReinitialisation.h"
#include "settings/Reglages.h"
#include "settings/ReinitialisationPreferences.h"
#include "settings/ui/ControleurSites.h"
#include "support/EnvironnementTest.h"
#include "support/FichiersTest.h"
#include "support/LecteurFluxFactice.h"
#include "support/ServeurHttpTest.h"
#include "tv/ArchiveTV.h"
#include "tv/ui/ProgrammeTV.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>

class TestAssemblage : public QObject {
    Q_OBJECT

private:
    static void choisirLigne(Accueil* accueil, const QString& outil) {
        const int ligne = int(accueil->outils().indexOf(outil));
        QVERIFY2(ligne >= 0, qPrintable(outil));
        accueil->table()->setCurrentIndex(accueil->table()->model()->index(ligne, 0));
        QTest::keyClick(accueil->table(), Qt::Key_Return);
    }

    // Launches the program as on a first launch (no start-up password) up to its home list.
    static bool lancer(Application& app, bool& termine) {
        app.terminer = [&termine] { termine = true; };
        app.lancer();
        return QTest::qWaitFor([&] { return app.accueilExistant() && app.accueilExistant()->fenetre()->isVisible(); });
    }

    // Launches the program (a first launch when it is one: no start-up password) and waits for
    // its home window to be active; nullptr when it never is.
    static QWidget* lancerJusquAccueil(Application& app, bool& termine) {
        Dialogues::courant().repondre({1});
        const bool lance = lancer(app, termine);
        Dialogues::courant().arreterScript(); // not a first launch when an earlier test ran
        QWidget* accueil = lance ? app.accueilExistant()->fenetre() : nullptr;
        return accueil && QTest::qWaitForWindowActive(accueil, 3000) ? accueil : nullptr;
    }

private slots:
    void initTestCase() {
        qputenv("CORVELUNE_SANS_ECRAN_DEMARRAGE", "1");
        Dossiers::reglages()->setValue(QStringLiteral("corvelune.langue"), QStringLiteral("fr"));
    }

    void lancementPuisOutils() {
        auto& annonces = EnvironnementTest::courant().annonces();
        // First launch: the start-up password question, answered "without a password".
        Dialogues::courant().repondre({1});
        Assemblage assemblage;
        Application& app = assemblage.application();
        bool termine = false;
        QVERIFY(lancer(app, termine));
        Accueil* accueil = app.accueilExistant();
        QTRY_VERIFY(annonces.annonces().join('\n').contains(QStringLiteral("Accueil de corvelune. ")));
        // The choice is kept in the settings file, made private from its first write.
        const QString fichier = assemblage.reglages().cheminFichier();
        QVERIFY(QFile::exists(fichier));
        QCOMPARE(QFile::permissions(fichier) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // Site browser from the home list, and back home with Ctrl-0.
        choisirLigne(accueil, QStringLiteral("Navigateur de sites"));
        QTRY_VERIFY(assemblage.sites().fenetre()->isVisible());
        QVERIFY(!accueil->fenetre()->isVisible());
        // Built before the menus, it has the same bar as every window once shown.
        QMenuBar* barre = assemblage.sites().fenetre()->findChild<QMenuBar*>();
        QVERIFY(barre);
        QCOMPARE(barre->actions().size(), accueil->fenetre()->menuBar()->actions().size());
        app.ouvrirAccueil();
        QTRY_VERIFY(accueil->fenetre()->isVisible());
        QVERIFY(!assemblage.sites().fenetre()->isVisible());

        // Calculator: a calculation typed and computed, spoken with its result.
        choisirLigne(accueil, QStringLiteral("Calculatrice"));
        QTRY_VERIFY(app.calculatrice && app.calculatrice->fenetre()->isVisible());
        QLineEdit* champ = app.calculatrice->fenetre()->findChild<QLineEdit*>();
        QVERIFY(champ);
        QTRY_VERIFY(champ->hasFocus());
        QTest::keyClicks(champ, QStringLiteral("2+3"));
        QTest::keyClick(champ, Qt::Key_Return);
        QTRY_VERIFY(annonces.derniere().contains(QStringLiteral("égale 5")));
        // Closing the tool brings the home list back.
        app.calculatrice->fenetre()->close();
        QTRY_VERIFY(accueil->fenetre()->isVisible());

        app.quitter();
        QTRY_VERIFY(termine);
    }

    // The TV group of the reset drops the guide's controller and window; the next opening builds a
    // new one that asks the channel question again, while the cached listings stay.
    void reinitialisationTV() {
        Assemblage assemblage;
        Application& app = assemblage.application();
        ServeurHttpTest serveur; // answers 404: no listings leave this machine
        const QString base = serveur.adresse(QStringLiteral("")).toString();
        app.fabriqueProgrammeTV = [base] { return std::make_unique<ProgrammeTV>(SourceTV{base, base, {}}); };
        Dossiers::reglages()->setValue(ChoixTV::cle(), QStringLiteral("tnt"));
        ecrireFichier(ArchiveTV::dossierTV() + "/programme.xml", "<tv/>");
        ecrireFichier(ArchiveTV::fichierChaines(OperateurTV::free), "{\"TF1.fr\": 1}");
        app.programmeTV = app.fabriqueProgrammeTV();
        QPointer<QWidget> fenetre = app.programmeTV->fenetre();
        fenetre->show();

        auto reglages = Dossiers::reglages();
        for (const QString& cle : ReinitialisationPreferences::cles(PreferenceCorvelune::programmeTV))
            reglages->remove(cle);
        reglages.reset();
        RegistreReinitialisation::effacer(PreferenceCorvelune::programmeTV);
        QVERIFY(!app.programmeTV);
        QVERIFY(!fenetre);
        QVERIFY(!Dossiers::reglages()->contains(ChoixTV::cle()));
        QVERIFY(QFile::exists(ArchiveTV::dossierTV() + "/programme.xml"));
        QVERIFY(QFile::exists(ArchiveTV::fichierChaines(OperateurTV::free)));

        Dialogues::courant().oublierQuestions();
        Dialogues::courant().repondre({QVariant()});
        app.ouvrirProgrammeTV();
        QVERIFY(app.programmeTV);
        QCOMPARE(Dialogues::courant().questions().first().titre,
                 QStringLiteral("Programme TV : quelles chaînes voulez-vous ?"));
        app.programmeTV->fenetre()->hide();
    }

    // The address book: Ctrl+9 opens it over the menus, Ctrl+N reaches its list (not the site
    // browser's menu item) and the new contact lands in the settings file; the "Mes contacts"
    // reset hides and drops it, and the next opening makes a new one.
    void carnetDansLeProgramme() {
        if (!outilContactsActif)
            QSKIP("the Contacts tool is switched off in this build");
        auto& annonces = EnvironnementTest::courant().annonces();
        Assemblage assemblage;
        Application& app = assemblage.application();
        bool termine = false;
        QWidget* accueil = lancerJusquAccueil(app, termine);
        QVERIFY(accueil);

        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : accueil, Qt::Key_9,
                        Qt::ControlModifier);
        QTRY_VERIFY(app.carnet && app.carnet->fenetre()->isVisible());
        auto* carnet = static_cast<Contacts*>(app.carnet.get());
        QVERIFY(QTest::qWaitForWindowActive(carnet->fenetre(), 3000));
        QTRY_VERIFY(carnet->table()->hasFocus());
        QTRY_COMPARE(annonces.derniere(), QStringLiteral("Contacts. Aucun contact. Contrôle N pour ajouter un contact, "
                                                         "Contrôle I pour importer des contacts."));

        Dialogues::courant().repondre({QVariant::fromValue(ResultatPage{0, {"Dupont"}, {}}),
                                       QVariant::fromValue(ResultatPage{0, {"Marie"}, {}}), 0, 0, 0});
        QTest::keyClick(carnet->table(), Qt::Key_N, Qt::ControlModifier);
        QTRY_COMPARE(annonces.derniere(), QStringLiteral("Contact ajouté : Dupont Marie."));
        QFile fichier(assemblage.reglages().cheminFichier());
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        QVERIFY(fichier.readAll().contains("\"Dupont\""));
        QVERIFY(!assemblage.sites().fenetre() || !assemblage.sites().fenetre()->isVisible());

        RegistreReinitialisation::effacer(PreferenceCorvelune::mesContacts);
        QVERIFY(!app.carnet);
        app.ouvrirContacts();
        QVERIFY(app.carnet);
        QTRY_VERIFY(app.carnet->fenetre()->isVisible());

        app.quitter();
        QTRY_VERIFY(termine);
    }

    // Each radio group of the preferences reset leaves exactly its own files and keys gone.
    void reinitialisationsRadio() {
        Assemblage assemblage;
        auto effacerGroupe = [](PreferenceCorvelune groupe) {
            auto reglages = Dossiers::reglages();
            for (const QString& cle : ReinitialisationPreferences::cles(groupe))
                reglages->remove(cle);
            reglages.reset();
            RegistreReinitialisation::effacer(groupe);
        };
        const StationRadio station{"a", "Jazz", "http://flux.test/a", {}, std::nullopt};
        for (DossierRadio dossier : kTousLesDossiers)
            AnnuaireRadio::enregistrerListe({station}, dossier);
        Dossiers::reglages()->setValue(QStringLiteral("radio.favoris"), QByteArray("[1]"));
        FavorisRadio::basculerFavori(station);
        Dossiers::reglages()->setValue(QStringLiteral("radio.volume"), 0.4);

        effacerGroupe(PreferenceCorvelune::radio);
        for (DossierRadio dossier : kTousLesDossiers)
            QVERIFY(!QFile::exists(AnnuaireRadio::fichierListe(dossier)));
        QVERIFY(!Dossiers::reglages()->contains(QStringLiteral("radio.volume")));
        QCOMPARE(FavorisRadio::liste().size(), 1);

        effacerGroupe(PreferenceCorvelune::favorisRadio);
        QVERIFY(FavorisRadio::liste().isEmpty());
        QVERIFY(!Dossiers::reglages()->contains(QStringLiteral("radio.favoris")));
        QVERIFY(!Dossiers::reglages()->contains(QStringLiteral("radio.favoris.illisible")));
    }

    // The episode player from the shell's commands: Ctrl-P, Shift-Ctrl-P, the volume and "Avancer
    // de 30 secondes" act on the loaded episode, and quitting saves where it was.
    void lecteurPodcastDansLeProgramme() {
        LecteurFluxFactice::installer();
        auto& annonces = EnvironnementTest::courant().annonces();
        Dossiers::reglages()->setValue(QStringLiteral("radio.volume"), 0.5);
        const PodcastTrouve podcast{"P", "", "https://flux.test/p"};
        const EpisodePodcast episode{"E", "https://m.test/e.mp3", std::nullopt, std::nullopt, {}};
        MemoirePodcasts::positionEpisode(episode, 0);
        Assemblage assemblage;
        Application& app = assemblage.application();
        bool termine = false;
        QWidget* accueil = lancerJusquAccueil(app, termine);
        QVERIFY(accueil);
        auto presser = [accueil](const char* touches) {
            QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : accueil;
            QTest::keySequence(cible, QKeySequence::fromString(QString::fromLatin1(touches)));
        };
        auto choisir = [&app](const char* commande) {
            app.menus()->actualiser();
            QAction* action = app.menus()->action(QString::fromLatin1(commande));
            QVERIFY(action && action->isEnabled());
            action->trigger();
        };

        QVERIFY(!app.accesLecteurPodcast(false));
        auto* lecteur = dynamic_cast<LecteurPodcast*>(app.accesLecteurPodcast(true));
        QVERIFY(lecteur);
        QCOMPARE(app.accesLecteurPodcast(false), lecteur);
        lecteur->lireEpisode(episode, podcast);
        auto& flux = *static_cast<LecteurFluxFactice*>(lecteur->flux());
        flux.ouvrir(3600);
        flux.jouer(200);

        presser("Ctrl+Shift+P");
        QCOMPARE(annonces.derniere(), QStringLiteral("Pause à 3 minutes 20 secondes."));
        QVERIFY(lecteur->enPause());
        presser("Ctrl+Shift+P");
        QCOMPARE(annonces.derniere(), QStringLiteral("Reprise : E."));
        choisir("radioPlusFort");
        QCOMPARE(annonces.derniere(), QStringLiteral("Volume 60 %."));
        QCOMPARE(flux.volume(), double(0.6f));
        choisir("podcastAvancer");
        QCOMPARE(annonces.derniere(), QStringLiteral("Plus 30 secondes."));
        QCOMPARE(flux.position(), 230.0);
        presser("Ctrl+P");
        QCOMPARE(annonces.derniere(), QStringLiteral("Podcast arrêté : E. Il reprendra là où vous en étiez."));
        QCOMPARE(MemoirePodcasts::positionEpisode(episode), 230.0);
        QVERIFY(!lecteur->enCours());

        // Started again, it resumes; quitting stores where it got to.
        lecteur->lireEpisode(episode, podcast);
        flux.ouvrir(3600);
        QCOMPARE(flux.position(), 225.0);
        flux.jouer(605);
        flux.jouer(608); // within the same 10-second step: only the quit stores it
        QCOMPARE(MemoirePodcasts::positionEpisode(episode), 605.0);
        app.quitter();
        QTRY_VERIFY(termine);
        QCOMPARE(MemoirePodcasts::positionEpisode(episode), 608.0);
        QVERIFY(!lecteur->enCours());
        LecteurFlux::installerFabrique({});
    }

    // The podcasts group of the reset lets go of a playing episode without saving it, and leaves
    // no podcast key and no folder of feed copies.
    void reinitialisationPodcasts() {
        Assemblage assemblage;
        const PodcastTrouve podcast{"P", "", "https://flux.test/p"};
        const EpisodePodcast episode{"E", "https://m.test/e.mp3", std::nullopt, std::nullopt, {}};
        LecteurFluxFactice::installer();
        auto* lecteur = dynamic_cast<LecteurPodcast*>(assemblage.application().accesLecteurPodcast(true));
        QVERIFY(lecteur);
        lecteur->lireEpisode(episode, podcast);
        static_cast<LecteurFluxFactice*>(lecteur->flux())->ouvrir(3600);
        MemoirePodcasts::suivrePodcast(podcast);
        MemoirePodcasts::positionEpisode(episode, 120);
        MemoirePodcasts::marquerTermine({"F", "https://m.test/f.mp3", std::nullopt, std::nullopt, {}}, true);
        MemoirePodcasts::memoriserDerniere(MemoirePodcasts::Derniere{episode, podcast});
        MemoirePodcasts::ecrireVitesseLecture(1.5f);
        QVERIFY(QDir().mkpath(MemoirePodcasts::dossierCacheFlux()));
        QFile copie(MemoirePodcasts::fichierCacheFlux(podcast));
        QVERIFY(copie.open(QIODevice::WriteOnly));
        copie.close();

        // The window, opened on the themes: the reset brings it back to its menu.
        assemblage.application().ouvrirPodcasts();
        auto* fenetre = dynamic_cast<Podcasts*>(assemblage.application().podcasts.get());
        QVERIFY(fenetre);
        fenetre->afficherThematiques();
        fenetre->table()->selectionnerLigne(4);

        static_cast<LecteurFluxFactice*>(lecteur->flux())->jouer(300);
        RegistreReinitialisation::effacer(PreferenceCorvelune::podcasts);
        QVERIFY(!lecteur->enCours());
        QCOMPARE(fenetre->vue(), Podcasts::Vue::menu);
        QCOMPARE(fenetre->table()->ligneSelectionnee(), 0);
        QCOMPARE(fenetre->ligneSelectionnee(), QStringLiteral("Mes podcasts : aucun pour l’instant"));
        LecteurFlux::installerFabrique({});
        const QStringList cles = Dossiers::reglages()->allKeys();
        QVERIFY2(cles.filter(QStringLiteral("podcast.")).isEmpty(), qPrintable(cles.join(' ')));
        QVERIFY(!QFileInfo::exists(MemoirePodcasts::dossierCacheFlux()));
    }
};

CORVELUNE_TEST_MAIN(TestAssemblage)
#include "tst_assemblage.moc"

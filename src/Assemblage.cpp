/*
 * Builds the program's long-lived objects and fills the application's hooks with functions that
 * create or reach each tool. The constructor makes the settings, the start-up screen and the
 * application, then runs the wiring steps; relierOutils comes first because it creates the site
 * browser that later steps point to. The radio and podcast objects are made by captured functions
 * at first use, and all of them share one station player, obtained through lecteurRadio(). The
 * hooks hold plain references to objects owned here, so the order of destruction matters as much
 * as the order of wiring.
 */
#include "Assemblage.h"

#include "app/Alertes.h"
#include "app/ContenuGuide.h"
#include "app/ui/APropos.h"
#include "app/ui/Application.h"
#include "app/ui/EcranDemarrage.h"
#include "app/ui/Guide.h"
#include "app/ui/OptionsGenerales.h"
#include "app/ui/PleinEcran.h"
#include "calculator/ReglagesCalculatrice.h"
#include "calculator/ui/Calculatrice.h"
#include "chat/ui/Chat.h"
#include "contacts/ui/Contacts.h"
#include "documents/ui/LecteurDocuments.h"
#include "downloader/ui/Telechargeur.h"
#include "platform/Attente.h"
#include "platform/Dossiers.h"
#include "podcasts/LecteurPodcast.h"
#include "podcasts/MemoirePodcasts.h"
#include "podcasts/ui/Podcasts.h"
#include "radio/AnnuaireRadio.h"
#include "radio/FavorisEnCours.h"
#include "radio/FavorisRadio.h"
#include "radio/LecteurRadio.h"
#include "radio/MiseEnVeille.h"
#include "radio/ReveilRadio.h"
#include "radio/ui/Radio.h"
#include "settings/AjoutVocal.h"
#include "settings/RegistreReinitialisation.h"
#include "settings/Reglages.h"
#include "settings/SitesProposes.h"
#include "settings/ui/ControleurSites.h"
#include "tv/ui/ProgrammeTV.h"
#include "updater/ui/MiseAJour.h"
#include "voice/Voice.h"
#include "voice/VoiceSiteEntry.h"
#include "voice/ui/VoicePanel.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

Assemblage::Assemblage()
    : m_reglages(std::make_unique<Reglages>()), m_ecranDemarrage(std::make_unique<EcranDemarrage>()),
      m_application(std::make_unique<Application>()) {
    // Must stay first: it sets m_sites, which relierVoix, relierReglages and relierFenetresDuShell
    // copy by value into their lambdas. Run before it, relierVoix would write its hooks through a
    // null pointer.
    relierOutils();
    relierVoix();
    relierMiseAJour();
    relierProgrammeTV();
    relierRadio();
    relierPodcasts();
    relierContacts();
    relierReglages();
    relierFenetresDuShell();
    enregistrerReinitialisations();
}

// Defined here and not in the header, which only forward-declares the member classes: unique_ptr
// needs the complete types to delete them.
Assemblage::~Assemblage() {
    // The application's controllers refer to the settings, the suggested sites and the radio's
    // shared objects: they go first.
    m_application.reset();
    // The alarm was built on the station player and the sleep timer, so it goes while both still
    // exist. The other members then go in reverse order of declaration: episode player,
    // favourites, sleep timer, station player, start-up screen, suggested sites, settings.
    m_reveilRadio.reset();
}

void Assemblage::relierOutils() {
    // A reference captured by reference binds to the object itself, not to this local name: the
    // lambdas stay valid after the method returns, for as long as the application exists.
    Application& app = *m_application;
    app.fabriqueCalculatrice = [] { return creerCalculatrice(); };
    app.fabriqueTelechargeur = [] { return creerTelechargeur(); };
    app.fabriqueChat = [] { return creerChat(); };
    app.fabriqueLecteurDocuments = [] { return creerLecteurDocuments(); };

    // The site browser exists from the start: its status line receives the launch's messages.
    auto sites = std::make_unique<ControleurSites>(*m_reglages, nullptr);
    // Kept before ownership moves to app.navigateur at the end of the method, which leaves the
    // local pointer empty. m_sites is valid only while the application keeps this browser.
    m_sites = sites.get();
    m_sites->ouvrirAccueil = [&app] { app.ouvrirAccueil(); };
    m_sites->afficherAccueil = [&app] { app.ouvrirAccueil(); };
    app.navigateur = std::move(sites);
}

// Adding a site by voice (Ctrl+Shift+N, both options lists) and the microphone test.
void Assemblage::relierVoix() {
    Application& app = *m_application;
    ControleurSites* sites = m_sites;
    PanneauVocal::installerFabrique([] { return std::make_unique<VoicePanel>(); });
    Beep::definirBipSysteme([] { QApplication::beep(); });
    // A conversation waits by turning the event loop: once quitting starts, every wait gives up.
    Attente::definirAbandon([&app] { return app.quitterDemande(); });
    // The hook is stored in the controller it points to. What the dialogue reports is spoken by
    // the shared voice, while the microphone test below reports through informer().
    sites->surAjoutVocal = [sites] {
        AjoutVocal::addSiteByVoice(sites->contexte(), VoiceSiteEntry::demanderSite,
                                   [](const QString& texte) { Voice::partage().dire(texte); });
    };
    sites->surTestMicro = [] {
        VoiceSiteEntry::testerMicro([](const QString& titre, const QString& texte) { informer(titre, texte); });
    };
}

void Assemblage::relierProgrammeTV() {
    Application& app = *m_application;
    app.fabriqueProgrammeTV = [] { return creerProgrammeTV(); };
    // The reset has removed "tv.choix": the next opening builds a new controller and asks again;
    // the cached listings stay.
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::programmeTV, [&app] {
        // Both tests are needed: the controller may not have been made yet, or may have no window.
        // The window is hidden before its controller is destroyed.
        if (app.programmeTV && app.programmeTV->fenetre())
            app.programmeTV->fenetre()->hide();
        app.programmeTV.reset();
    });
}

void Assemblage::relierPodcasts() {
    Application& app = *m_application;
    // The one episode player, made on first use (it reaches the station player it excludes).
    auto lecteur = [this]() -> LecteurPodcast& {
        // Building the episode player calls lecteurRadio(), so its first use also creates the
        // station player. Nothing resets it before the destructor, which keeps the returned
        // reference valid.
        if (!m_lecteurPodcast)
            m_lecteurPodcast = std::make_unique<LecteurPodcast>(lecteurRadio());
        return *m_lecteurPodcast;
    };
    // With creer false this only looks, and null means that no episode player has been made. The
    // reset hook below asks that way, so that it does not create a player just to make it let go.
    app.accesLecteurPodcast = [this, lecteur](bool creer) -> ContratLecteurPodcast* {
        if (!m_lecteurPodcast && !creer)
            return nullptr;
        return &lecteur();
    };
    // The window, made on first use (Ctrl-7, or the speed list without showing it).
    app.fabriquePodcasts = [lecteur]() -> std::unique_ptr<ContratPodcasts> {
        return std::make_unique<Podcasts>(lecteur());
    };
    // The episode player lets go of its episode first (nothing saved), then every podcast key
    // and the offline feed copies go.
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::podcasts, [&app] {
        if (app.accesLecteurPodcast)
            if (ContratLecteurPodcast* lecteur = app.accesLecteurPodcast(false))
                lecteur->libererLecteur();
        MemoirePodcasts::oublierPodcasts();
        // The podcast window is kept and only emptied, unlike the calculator and the contacts,
        // whose reset hooks destroy the controller.
        if (app.podcasts)
            app.podcasts->viderListes();
    });
}

void Assemblage::relierMiseAJour() {
    Application& app = *m_application;
    app.fabriqueMiseAJour = [&app]() -> std::unique_ptr<ContratMiseAJour> {
        auto miseAJour = std::make_unique<MiseAJour>();
        // The guard becomes null when the application object is destroyed, so a late request to
        // quit does nothing.
        QPointer<Application> garde(&app);
        miseAJour->quitter = [garde] {
            if (garde)
                garde->quitter();
        };
        return miseAJour;
    };
    app.surPremiereFenetre = [] { MiseAJour::confirmerDemarrage(ParametresMiseAJour::parDefaut()); };
}

// The two players refer to each other: the episode player takes this one in its constructor, while
// this one gets only a lookup function. That function passes false, so asking the radio about
// podcasts never creates an episode player.
LecteurRadio& Assemblage::lecteurRadio() {
    if (!m_lecteurRadio) {
        m_lecteurRadio = std::make_unique<LecteurRadio>();
        Application& app = *m_application;
        m_lecteurRadio->lecteurPodcast = [&app] {
            return app.accesLecteurPodcast ? app.accesLecteurPodcast(false) : nullptr;
        };
    }
    return *m_lecteurRadio;
}

void Assemblage::relierRadio() {
    Application& app = *m_application;
    auto lecteur = [this]() -> LecteurRadio& { return lecteurRadio(); };
    auto veille = [this, &app, lecteur]() -> MiseEnVeille& {
        if (!m_miseEnVeille) {
            m_miseEnVeille = std::make_unique<MiseEnVeille>(lecteur());
            // m_lecteurRadio can be read directly because lecteur() has just created it on the
            // line above. The timer gets a copy of the same lookup function for the episode
            // player.
            m_miseEnVeille->lecteurPodcast = m_lecteurRadio->lecteurPodcast;
        }
        return *m_miseEnVeille;
    };
    // The veille function calls lecteur() too, so whichever argument is evaluated first, the alarm
    // and the timer share one station player. With creer false the result is null until an alarm
    // has been made.
    auto reveil = [this, lecteur, veille](bool creer) -> ReveilRadio* {
        if (!m_reveilRadio && creer)
            m_reveilRadio = std::make_unique<ReveilRadio>(lecteur(), veille());
        return m_reveilRadio.get();
    };
    app.accesLecteurRadio = [this, lecteur](bool creer) -> ContratLecteurRadio* {
        if (!m_lecteurRadio && !creer)
            return nullptr;
        return &lecteur();
    };
    // There is no creer flag here: asking for the sleep timer creates it, and the station player
    // with it.
    app.accesMiseEnVeille = [veille]() -> ContratMiseEnVeille* { return &veille(); };
    app.accesReveilRadio = [reveil](bool creer) -> ContratReveilRadio* { return reveil(creer); };
    app.accesFavorisRadio = [this, lecteur]() -> ContratFavorisRadio* {
        if (!m_favorisRadio)
            m_favorisRadio = std::make_unique<FavorisEnCours>(lecteur());
        return m_favorisRadio.get();
    };
    // Opening the radio window creates the player and the timer at once, but the alarm is passed
    // as a function and is made only when that function is called.
    app.fabriqueRadio = [lecteur, veille, reveil]() -> std::unique_ptr<ContratRadio> {
        return std::make_unique<Radio>(lecteur(), veille(), [reveil] { return reveil(true); });
    };
}

void Assemblage::relierContacts() {
    // Always set: the shell itself ignores it when the tool is switched off.
    Reglages& reglages = *m_reglages;
    // The read and save functions are fetched from the settings each time the factory runs. The
    // settings are destroyed after the application, so the reference holds for any contacts
    // window.
    m_application->fabriqueContacts = [&reglages]() -> std::unique_ptr<ContratContacts> {
        return std::make_unique<Contacts>(reglages.fonctionLireContacts(), reglages.fonctionEnregistrerContacts());
    };
}

void Assemblage::relierReglages() {
    Application& app = *m_application;
    Reglages& reglages = *m_reglages;
    ControleurSites* sites = m_sites;

    reglages.annoncerStatut = [sites](const QString& texte) { sites->annoncerStatut(texte); };
    app.ecrireStatut = [sites](const QString& texte) { sites->definirStatut(texte); };
    app.chargerConfiguration = [&reglages] { return reglages.chargerConfiguration(); };
    app.anciensRefuses = [&reglages] { return reglages.anciensRefuses(); };
    // The suggested sites exist only once this hook has run. The browser gets the new object
    // before its lists are reloaded, so that they are filled from it.
    app.creerSitesProposes = [this, sites] {
        m_proposes = std::make_unique<SitesProposes>(Dossiers::programme());
        sites->definirProposes(m_proposes.get());
        sites->rechargerListes();
    };
    app.rafraichirSitesProposes = [this, sites] {
        if (!m_proposes)
            return;
        // If the browser is gone when the callback runs, the guard is null and the result is
        // dropped.
        QPointer<ControleurSites> garde(sites);
        m_proposes->rafraichirSitesProposes([garde](bool change) {
            if (garde)
                garde->sitesProposesRafraichis(change);
        });
    };
    app.reinitialiserPreferences = [sites] { sites->reinitialiserPreferences(); };
}

void Assemblage::relierFenetresDuShell() {
    Application& app = *m_application;
    Reglages& reglages = *m_reglages;
    ControleurSites* sites = m_sites;
    EcranDemarrage* ecran = m_ecranDemarrage.get();

    app.afficherEcranDemarrage = [ecran](double duree, std::function<void()> fin) {
        ecran->afficher(duree, std::move(fin));
    };
    app.demarrerPleinEcran = [] { PleinEcran::instance().demarrer(); };
    app.actionPleinEcran = [] { return PleinEcran::instance().action(); };
    app.basculerPleinEcran = [] { PleinEcran::instance().basculer(); };

    // The operations are rebuilt at each opening. Their lambdas capture the application, the
    // settings and the browser, never a local of this function.
    app.optionsGenerales = [&app, &reglages, sites] {
        OperationsOptionsGenerales operations;
        operations.ouvrirNavigateur = [&app] { app.ouvrirNavigateur(); };
        operations.navigateurVisible = [sites] { return sites->fenetre() && sites->fenetre()->isVisible(); };
        operations.saisirSite = [sites] { sites->saisirSite(std::nullopt); };
        operations.ajouterSiteVocalement = [sites] { sites->addSiteByVoice(); };
        operations.importerFavoris = [sites] { sites->importBookmarks(); };
        operations.mettreAJourSitesProposes = [sites] { sites->mettreAJourSitesProposes(); };
        operations.testerMicro = [sites] {
            if (sites->surTestMicro)
                sites->surTestMicro();
        };
        operations.optionsMotDePasse = [&reglages] {
            QList<LigneOption> lignes;
            for (const auto& entree : reglages.optionsMotDePasse())
                lignes.append({entree.titre, entree.action});
            return lignes;
        };
        operations.reinitialiserPreferences = [sites] { sites->reinitialiserPreferences(); };
        operations.rechercherMisesAJour = [&app] { app.rechercherMisesAJour(); };
        operations.quitter = [&app] { app.quitter(); };
        // Modal windows are left out so that an open dialog does not count as a place to be. A
        // modal dialog alone gives false; the same dialog over a visible ordinary window gives
        // true.
        operations.fenetreDeDestinationVisible = [] {
            for (QWidget* fenetre : QApplication::topLevelWidgets())
                if (fenetre->isVisible() && fenetre->isWindow() && !fenetre->isModal())
                    return true;
            return false;
        };
        operations.afficherAccueil = [&app] { app.ouvrirAccueil(); };
        optionsGenerales(operations);
    };
    app.afficherAPropos = [&app, sites] {
        OperationsAPropos operations;
        operations.importerConfiguration = [sites] { sites->importerConfiguration(); };
        operations.afficherFichierConfiguration = [sites] { sites->afficherFichierConfiguration(); };
        operations.ouvrirFichierConfiguration = [sites] { sites->ouvrirFichierConfiguration(); };
        operations.rechercherMisesAJour = [&app] { app.rechercherMisesAJour(); };
        showAbout(operations);
    };
    // Filtered at each opening by the state of Contacts at that moment, not by the build flag that
    // chapitresVisibles() uses. The Guide is a local object, destroyed as soon as afficher()
    // returns.
    app.afficherGuide = [&app] {
        Guide guide(filtrerChapitres(chapitresGuide(), app.contactsActif()));
        guide.afficher();
    };
}

// The television and podcast hooks are registered in their own wiring methods. Each hook reads the
// application's tools when it runs, so a tool opened long after this registration is still found.
void Assemblage::enregistrerReinitialisations() {
    Application& app = *m_application;
    // The reset removes each group's stored keys itself; these hooks drop what is in memory.
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::calculatrice, [&app] {
        effacerReglagesCalculatrice();
        if (app.calculatrice && app.calculatrice->fenetre())
            app.calculatrice->fenetre()->hide();
        app.calculatrice.reset();
    });
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::radio, [&app] {
        AnnuaireRadio::effacerListes();
        if (app.radio)
            app.radio->viderListes();
    });
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::favorisRadio, [&app] {
        FavorisRadio::effacer();
        if (app.radio)
            app.radio->viderListes();
    });
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::mesContacts, [&app] {
        if (app.carnet && app.carnet->fenetre())
            app.carnet->fenetre()->hide();
        app.carnet.reset();
    });
    RegistreReinitialisation::enregistrer(PreferenceCorvelune::pleinEcran,
                                          [] { PleinEcran::instance().reinitialiser(); });
}

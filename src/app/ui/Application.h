#pragma once

#include "app/contrats/ContratCalculatrice.h"
#include "app/contrats/ContratChat.h"
#include "app/contrats/ContratContacts.h"
#include "app/contrats/ContratFavorisRadio.h"
#include "app/contrats/ContratLecteurDocuments.h"
#include "app/contrats/ContratLecteurPodcast.h"
#include "app/contrats/ContratLecteurRadio.h"
#include "app/contrats/ContratMiseAJour.h"
#include "app/contrats/ContratMiseEnVeille.h"
#include "app/contrats/ContratNavigateurSites.h"
#include "app/contrats/ContratPodcasts.h"
#include "app/contrats/ContratProgrammeTV.h"
#include "app/contrats/ContratRadio.h"
#include "app/contrats/ContratReveilRadio.h"
#include "app/contrats/ContratTelechargeur.h"
#include "platform/Dossiers.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Accueil;
class QAction;
class BarreMenus;

// The one application object: brings the program up and down in a fixed order, owns the home
// window, one controller per tool (created on first opening, kept until quit) and the menu
// actions, and is the target of every menu command.
//
// Other parts of the program plug in through the public hooks below; an empty hook is a step
// that does nothing (and a tool without its factory opens nothing).
class Application : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Application)

public:
    template <class T> using Fabrique = std::function<std::unique_ptr<T>()>;
    // Access to a shared object: `creer` false gives it only when it already exists.
    template <class T> using Acces = std::function<T*(bool creer)>;

    explicit Application(bool contactsActif = outilContactsActif, QObject* parent = nullptr);
    ~Application() override;

    // Launch: translations, first-launch language, start-up screen, then `finirLancement`.
    void lancer();
    // Menus, full screen, alarm, settings (may end the launch), home controller, then `apresLancement`.
    void finirLancement();
    // Home shown and announced (then, when the settings lie on a disk that keeps no permissions,
    // a notice saying what other accounts can do with them, and why older settings were not
    // read), silent update check in 2 s, suggested sites refreshed.
    void apresLancement();

    // The one quit path. Runs its steps once; asked from inside dialogs, it closes them and
    // finishes once their loops have unwound.
    void quitter();
    // True from the moment the application was asked to quit.
    bool quitterDemande() const { return m_quitterDemande; }

    Accueil* accueil();
    Accueil* accueilExistant() const { return m_accueil.get(); }
    ContratMiseAJour* miseAJour();
    BarreMenus* menus() const { return m_menus.get(); }
    bool contactsActif() const { return m_contactsActif; }

    // Builds the menu bar once; every top-level window shown from then on carries it.
    void construireMenus();

    // Whether the menu command named `action` may act now (the menu validation rules).
    bool actionPermise(const QString& action) const;

    // Home list and "Outils" menu.
    void choisirOutil(int index);
    void ouvrirAccueil();
    void ouvrirNavigateur();
    void ouvrirCalculatrice();
    void ouvrirTelechargeur();
    void ouvrirProgrammeTV();
    void ouvrirRadio();
    void ouvrirPodcasts();
    void ouvrirLecteurDocuments();
    void ouvrirContacts();
    void ouvrirChat();
    void ouvrirGuide();

    // Application menu.
    void showOptions();
    void showAbout();
    void rechercherMisesAJour();
    void masquerApplication();

    // Radio and podcasts, from anywhere.
    void radioArreter();
    void radioPause();
    void radioPlusFort();
    void radioMoinsFort();
    void radioFavori();
    void miseEnVeille();
    void reglerReveil();
    void podcastAvancer();
    void podcastReculer();
    void podcastOuEnEst();
    void podcastVitesse();

    // Calculator and TV guide: act only when that controller exists.
    void calcChangerMode();
    void calcChangerAngle();
    void calcCopier();
    void calcFonctions();
    void calcEnregistres();
    void calcVider();
    void calcDossier();
    void teleJourSuivant();
    void teleJourPrecedent();
    void teleMettreAJour();

    // Writes into the site browser's status line (when wired) and announces.
    void annoncerStatut(const QString& texte);

    // Tool controllers.
    std::unique_ptr<ContratNavigateurSites> navigateur;
    std::unique_ptr<ContratCalculatrice> calculatrice;
    std::unique_ptr<ContratTelechargeur> telechargeur;
    std::unique_ptr<ContratProgrammeTV> programmeTV;
    std::unique_ptr<ContratRadio> radio;
    std::unique_ptr<ContratPodcasts> podcasts;
    std::unique_ptr<ContratLecteurDocuments> lecteurDocuments;
    std::unique_ptr<ContratContacts> carnet;
    std::unique_ptr<ContratChat> chat;

    // How each tool's controller is made, filled as the tools exist.
    Fabrique<ContratNavigateurSites> fabriqueNavigateur;
    Fabrique<ContratCalculatrice> fabriqueCalculatrice;
    Fabrique<ContratTelechargeur> fabriqueTelechargeur;
    Fabrique<ContratProgrammeTV> fabriqueProgrammeTV;
    Fabrique<ContratRadio> fabriqueRadio;
    Fabrique<ContratPodcasts> fabriquePodcasts;
    Fabrique<ContratLecteurDocuments> fabriqueLecteurDocuments;
    Fabrique<ContratContacts> fabriqueContacts;
    Fabrique<ContratChat> fabriqueChat;
    Fabrique<ContratMiseAJour> fabriqueMiseAJour;

    // The shared players, alarm, sleep timer and favourites.
    Acces<ContratLecteurRadio> accesLecteurRadio;
    Acces<ContratLecteurPodcast> accesLecteurPodcast;
    Acces<ContratReveilRadio> accesReveilRadio;
    std::function<ContratMiseEnVeille*()> accesMiseEnVeille;
    std::function<ContratFavorisRadio*()> accesFavorisRadio;

    // Steps and windows of other parts.
    std::function<void(double duree, std::function<void()> fini)> afficherEcranDemarrage;
    std::function<void()> demarrerPleinEcran;
    std::function<void()> basculerPleinEcran;
    // The full-screen mode's own "Plein écran" action, when it brings one: the "Fenêtre" menu
    // then carries it in place of an item calling `basculerPleinEcran`. Read when menus are built.
    std::function<QAction*()> actionPleinEcran;
    std::function<bool()> chargerConfiguration; // false: the launch ends and the program quits
    // The older folders or settings files the load did not read, said once home is up.
    std::function<QList<Dossiers::Mefiance>()> anciensRefuses;
    std::function<void()> creerSitesProposes;
    std::function<void()> rafraichirSitesProposes;
    std::function<void()> optionsGenerales;
    std::function<void()> afficherAPropos;
    std::function<void()> afficherGuide; // modal: returns when the manual is closed
    std::function<void()> reinitialiserPreferences;
    std::function<void(const QString&)> ecrireStatut;
    // The very end, once the quit steps ran; by default leaves the event loop.
    std::function<void()> terminer;
    // Called once, when the launch has announced its first window: a question asked before home
    // (language, password, settings file) or home itself; the start-up screen is not one.
    std::function<void()> surPremiereFenetre;

    // Loop depth of the main event loop (1 under QApplication::exec); deeper means a dialog runs.
    void definirNiveauBouclePrincipale(int niveau) { m_niveauBouclePrincipale = niveau; }

private:
    template <class T>
    void ouvrirOutil(std::unique_ptr<T>& champ, const Fabrique<T>& fabrique, bool masquerSaFenetre = false);
    void masquerFenetresSauf(const ControleurOutil* garde);
    bool devant(const ControleurOutil* controleur) const;
    bool visible(const ControleurOutil* controleur) const;
    ContratLecteurRadio* lecteurRadio(bool creer) const;
    ContratLecteurPodcast* lecteurPodcast(bool creer) const;
    bool episodeCharge() const;
    void finirQuitter();
    bool etapeQuiPeutDemander(const std::function<bool()>& etape);
    void signalerPremiereFenetre();
    void executerEtapesQuitter();

    bool m_contactsActif;
    std::unique_ptr<Accueil> m_accueil;
    std::unique_ptr<ContratMiseAJour> m_miseAJour;
    std::unique_ptr<BarreMenus> m_menus;
    bool m_quitterDemande = false;
    bool m_etapesQuitterFaites = false;
    int m_essaisQuitter = 0;
    int m_niveauBouclePrincipale = 1;
};

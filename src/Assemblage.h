#pragma once

#include <memory>

class Application;
class FavorisEnCours;
class LecteurPodcast;
class LecteurRadio;
class MiseEnVeille;
class ReveilRadio;
class ControleurSites;
class EcranDemarrage;
class Reglages;
class SitesProposes;

// Puts the program together: the application object with every tool that exists, the
// settings, the suggested sites, the start-up screen, full screen, the options lists, the
// About box, the manual and the preferences reset hooks.
class Assemblage {
public:
    Assemblage();
    ~Assemblage();
    Assemblage(const Assemblage&) = delete;
    Assemblage& operator=(const Assemblage&) = delete;

    Application& application() { return *m_application; }
    Reglages& reglages() { return *m_reglages; }
    ControleurSites& sites() { return *m_sites; }

private:
    void relierOutils();
    void relierVoix();
    void relierMiseAJour();
    void relierProgrammeTV();
    void relierRadio();
    void relierPodcasts();
    void relierContacts();
    void relierReglages();
    void relierFenetresDuShell();
    void enregistrerReinitialisations();
    // The station player, made on first use by the radio or the episode player.
    LecteurRadio& lecteurRadio();

    std::unique_ptr<Reglages> m_reglages;
    std::unique_ptr<SitesProposes> m_proposes;
    std::unique_ptr<EcranDemarrage> m_ecranDemarrage;
    std::unique_ptr<Application> m_application;
    // The radio's shared player, sleep timer and alarm, made on first use, kept until quit.
    std::unique_ptr<LecteurRadio> m_lecteurRadio;
    std::unique_ptr<MiseEnVeille> m_miseEnVeille;
    std::unique_ptr<ReveilRadio> m_reveilRadio;
    std::unique_ptr<FavorisEnCours> m_favorisRadio;
    // The episode player, made on first use; it refers to the station player (declared after it).
    std::unique_ptr<LecteurPodcast> m_lecteurPodcast;
    ControleurSites* m_sites = nullptr; // owned by the application as its site browser
};

#pragma once

#include <memory>

class Application;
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
    void relierMiseAJour();
    void relierProgrammeTV();
    void relierReglages();
    void relierFenetresDuShell();
    void enregistrerReinitialisations();

    std::unique_ptr<Reglages> m_reglages;
    std::unique_ptr<SitesProposes> m_proposes;
    std::unique_ptr<EcranDemarrage> m_ecranDemarrage;
    std::unique_ptr<Application> m_application;
    ControleurSites* m_sites = nullptr; // owned by the application as its site browser
};

#pragma once

#include <QList>
#include <QString>

#include <functional>

// One row of an options list: its label (translated) and what choosing it does.
struct LigneOption {
    QString libelle;
    std::function<void()> action;
};

// What the general options list reaches. The application object fills it; an empty operation
// does nothing.
struct OperationsOptionsGenerales {
    // The site browser: opened first by the four "Sites" rows, which act only once it is visible.
    std::function<void()> ouvrirNavigateur;
    std::function<bool()> navigateurVisible;
    std::function<void()> saisirSite;
    std::function<void()> ajouterSiteVocalement;
    std::function<void()> importerFavoris;
    std::function<void()> mettreAJourSitesProposes;
    std::function<void()> testerMicro;
    // "Créer un mot de passe" alone without a password; otherwise change, start-up toggle, remove.
    std::function<QList<LigneOption>()> optionsMotDePasse;
    std::function<void()> reinitialiserPreferences;
    // Defaults to the shell's language change (choice, then restart).
    std::function<void()> changerLangue;
    std::function<void()> rechercherMisesAJour;
    std::function<void()> quitter;
    // After an action: whether a window the user lands in is visible (site browser, radio,
    // calculator, video downloader, TV guide, or the home window itself).
    std::function<bool()> fenetreDeDestinationVisible;
    // Shows and announces the home window.
    std::function<void()> afficherAccueil;
};

// The rows of "Options de corvelune", in order (10 rows, 12 with a password).
QList<LigneOption> lignesOptionsGenerales(const OperationsOptionsGenerales& operations);
// Shows "Options de corvelune" and runs the row chosen; cancelling goes back to the home window.
void optionsGenerales(const OperationsOptionsGenerales& operations);

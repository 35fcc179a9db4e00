#pragma once

// Owns the settings while the program runs: the current `config`, the vault key `cleCoffre`
// and `lastPassword`, the settings file, and every password dialog (first-launch question,
// unlock, recovery, password options). The shell holds one instance:
//   Reglages reglages;
//   if (!reglages.chargerConfiguration()) quitter();            // before the home window
//   reglages.annoncerStatut = [&](const QString& t) { … };        // the site browser's status line
//   Configuration copie = reglages.config; copie.sites.append(site);
//   if (reglages.sauvegarderConfiguration(copie)) recharger();    // current only on success
//   for (const auto& entree : reglages.optionsMotDePasse()) …     // entries of the options lists
// Every dialog goes through Dialogues::courant(), so a test scripts the answers. All of it runs
// on the main thread; key derivations block it between two dialogs.

#include "platform/Dossiers.h"
#include "settings/CleCoffre.h"
#include "settings/Configuration.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One entry of an options list: a title and what choosing it does.
struct EntreeOption {
    QString titre;
    std::function<void()> action;
};

class Reglages {
public:
    // Where the settings live: by default the program folder and the two older folders.
    struct Emplacements {
        QString dossier;          // "configuration.json" lives here
        QString ancienDossier;    // "Navigateur de sites"
        QString ancienDossierBis; // the build setting; empty: skipped
        static Emplacements parDefaut();
    };

    Reglages();
    explicit Reglages(Emplacements emplacements);
    Reglages(const Reglages&) = delete;
    Reglages& operator=(const Reglages&) = delete;
    ~Reglages();

    Configuration config;
    std::optional<CleCoffre> cleCoffre;
    // The password typed at the last unlock, creation, recovery or change; cleared once the
    // hash upgrade has used it.
    std::optional<QString> lastPassword;

    // Writes the site browser's status line and speaks; by default it only speaks.
    std::function<void(const QString&)> annoncerStatut;

    QString cheminFichier() const;
    const Emplacements& emplacements() const { return m_emplacements; }

    // The settings file and the launch.
    bool sauvegarderConfiguration(const Configuration& nouvelle);
    bool chargerConfiguration();
    // The older folders or settings files the last load did not read because another account
    // owns or may change them, for the user to be told.
    const QList<Dossiers::Mefiance>& anciensRefuses() const { return m_anciensRefuses; }
    QList<Contact> lireContactsConfiguration() const;
    bool enregistrerContactsConfiguration(const QList<Contact>& contacts);
    // Closures for the Contacts tool; they do nothing once this object is gone.
    std::function<QList<Contact>()> fonctionLireContacts();
    std::function<bool(const QList<Contact>&)> fonctionEnregistrerContacts();

    // Start-up password and recovery. `titre` arrives translated.
    bool demanderMotDePasse(const QString& titre = QString());
    bool ouvrirCoffre(const QString& motDePasse);
    bool recupererAvecCle();
    std::optional<QString> demanderNouveauMotDePasse();
    void afficherCleRecuperation(const QString& cle);
    void enregistrerCleRecuperation(const QString& cle);
    void renforcerHachage();
    bool questionMotDePasse(bool proposerImport = true);
    bool creerMotDePasse();
    bool retirerMotDePasse();
    bool importerAncienneConfiguration();
    std::optional<QString> choisirFichier(const QString& texte);

    // Password options, built from `config` each time a list is shown.
    QList<EntreeOption> optionsMotDePasse();
    void creerMotDePasseDepuisOptions();
    void changerMotDePasse();
    void basculerMotDePasseAuDemarrage();
    void supprimerMotDePasse();

private:
    // The current password asked again before an option changes it; it is not kept afterwards.
    bool confirmerMotDePasse(const QString& titre);
    // Hashes `motDePasse` into `nouvelle`, wraps the vault key `cle` (a new one when none) under it
    // and a new recovery key, saves, then keeps the password and shows the recovery key.
    bool adopterNouveauMotDePasse(Configuration nouvelle, std::optional<CleCoffre> cle, const QString& motDePasse);
    // Saves with `cle` as the vault key (the save seals the lists with it); the previous key comes
    // back when the save fails.
    bool sauvegarderAvecCle(const Configuration& nouvelle, const std::optional<CleCoffre>& cle);
    bool mettreDeCoteFichierRefuse(QString& erreur);
    void alerteSauvegarde(const QString& description);
    void statut(const QString& texte);

    Emplacements m_emplacements;
    // The refused settings file waiting to be moved aside before the first save.
    bool m_fichierRefuseAEcarter = false;
    QList<Dossiers::Mefiance> m_anciensRefuses;
    std::shared_ptr<Reglages*> m_vivant;
};

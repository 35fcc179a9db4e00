#pragma once

#include "app/contrats/ContratTelechargeur.h"
#include "downloader/FichiersVideos.h"
#include "downloader/InstallationOutils.h"
#include "downloader/SortieYtDlp.h"
#include "platform/StatutTravail.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BoutonClavier;
class FenetreOutil;
class KeyTableView;
class ProcessusGroupe;
class QLabel;
class QLineEdit;
class QProgressBar;

// The video downloader: one window with the link field, the status line, the progress bar, the
// list of downloaded files, the folder button and the help; one yt-dlp job at a time. The shell
// creates it on first use, shows it with `afficher`, opens its options with `afficherOptions`
// and calls `arreter` at quit. Closing the window only hides it: a download goes on.
class Telechargeur : public QObject, public ContratTelechargeur {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Telechargeur)

public:
    Telechargeur();
    ~Telechargeur() override;

    // What the shell calls. Showing the window speaks nothing: the focused field and the help
    // carry the instructions.
    void afficher() override;
    QWidget* fenetre() const override;
    void afficherOptions() override { optionsTelechargeur(); }
    void arreter() override;

    void optionsTelechargeur();
    // Return and Escape in the link field.
    void validerLien();
    void annulerLien();
    void choisirFormat(const QString& lien);
    void lancerTelechargement(const QString& lien, const std::optional<QString>& audio);

    // The list of downloaded files.
    void rafraichirFichiers(const std::optional<QString>& aSelectionner = std::nullopt);
    void ouvrirFichier();
    void mettreALaCorbeille();
    void ouvrirDossierVideos();

    // The tools: preparation, installation and updates.
    void restaurerChampLien();
    void preparerOutils(bool forcer, std::function<void()> suite);
    void proposerInstallation(std::function<void()> suite);
    void mettreAJourMoteur();
    void reinstallerOutils();
    void miseAJourHebdomadaire();
    std::optional<QString> archiveIntegree() const;

    // The folders searched for ffmpeg and ffprobe, where the tools come from, the archive carried
    // with the program and the transfers' idle time-out (tests point them at their own).
    QStringList candidatsFfmpeg;
    AdressesOutils adressesOutils;
    std::optional<QString> cheminArchiveIntegree;
    int delaiInactiviteMs = 60000;

    bool telechargementEnCours() const { return m_processus != nullptr; }
    bool installationEnCours() const { return m_installationEnCours; }
    QLineEdit* champ() const { return m_champ; }
    QLabel* etat() const { return m_etat; }
    QProgressBar* barre() const { return m_barre; }
    QLabel* titreFichiers() const { return m_titreFichiers; }
    KeyTableView* table() const { return m_table; }
    BoutonClavier* boutonDossier() const { return m_boutonDossier; }
    QLabel* aide() const { return m_aide; }
    const QList<FichierVideo>& fichiers() const { return m_fichiers; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construireFenetre();
    void focaliserChamp();
    void montrer(const QString& texte);
    void appliquer(const EffetLigne& effet);
    void recevoirSortie(const QByteArray& octets);
    void recevoirErreurs(const QByteArray& octets);
    void processusFini(int statut);
    void terminerTelechargement(int statut);
    void libererProcessus();
    InstallationOutils* nouvelleInstallation(QObject* parent);

    std::unique_ptr<FenetreOutil> m_fenetre;
    QLabel* m_titre = nullptr;
    QLineEdit* m_champ = nullptr;
    QLabel* m_etat = nullptr;
    QProgressBar* m_barre = nullptr;
    QLabel* m_titreFichiers = nullptr;
    KeyTableView* m_table = nullptr;
    BoutonClavier* m_boutonDossier = nullptr;
    QLabel* m_aide = nullptr;
    QList<FichierVideo> m_fichiers;

    // The job.
    ProcessusGroupe* m_processus = nullptr;
    bool m_annule = false;
    DecoupeurLignes m_sortie;
    LecteurErreurs m_erreurs;
    EtatSortie m_etatSortie;
    InstantaneDossier m_dossierAuDepart;
    // Its progress is never said once it ended.
    StatutTravail m_statut{this};

    bool m_installationEnCours = false;
    QString m_lienEnCours;
    QString m_invite;
};

// The shell's factory for the downloader.
std::unique_ptr<ContratTelechargeur> creerTelechargeur();

#pragma once

#include "app/contrats/ContratContacts.h"
#include "app/contrats/ContratNavigateurSites.h"
#include "settings/ContexteSites.h"
#include "settings/FiltreSites.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class KeyTableView;
class QLabel;
class QWidget;
class Reglages;
class SitesProposes;

// The site browser: the window "Navigateur de sites" with the suggested sites above the user's
// own ("Mes sites") and a status line, and every command of the "Sites" menu and of its options
// list. The lists and the status line exist before the window is first shown, so the status
// line and the lists can be updated from anywhere at any time.
class ControleurSites : public QObject, public ContratNavigateurSites {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControleurSites)

public:
    // A site of one of the two lists, by its index in the full list (not its row).
    struct SiteChoisi {
        bool propose = false;
        int index = -1;
    };

    ControleurSites(Reglages& reglages, SitesProposes* proposes, QObject* parent = nullptr);
    ~ControleurSites() override;

    void definirProposes(SitesProposes* proposes);

    // ControleurOutil
    void afficher() override;
    QWidget* fenetre() const override;
    void afficherOptions() override;

    // The "Sites" menu.
    void openSelectedSite() override;
    void addSite() override;
    void addSiteByVoice() override;
    void editSelectedSite() override;
    void deleteSelectedSite() override;
    void basculerListe() override;
    void searchSites() override;
    void clearSearch() override;
    void importBookmarks() override;
    bool siteSelectionne() const override { return siteChoisi().has_value(); }
    bool filtreActif() const override { return !m_filtre.isEmpty(); }

    // Writes the status line and speaks the text (already translated).
    void annoncerStatut(const QString& texte);
    // Writes the status line only (for a caller that speaks the text itself).
    void definirStatut(const QString& texte);
    void rechargerListes(std::optional<int> lignePerso = std::nullopt);
    std::optional<SiteChoisi> siteChoisi() const;
    void ouvrirSite(const Site& site);
    void saisirSite(std::optional<int> index);

    // Suggested sites: the manual update and the completion of the refresh at launch.
    void mettreAJourSitesProposes();
    void sitesProposesRafraichis(bool change);

    // Actions of the About box's list and of the options lists.
    void importerConfiguration();
    void afficherFichierConfiguration();
    void ouvrirFichierConfiguration();
    void reinitialiserPreferences();

    // What this controller hands to the site flows.
    ContexteSites contexte();

    // Hooks of other parts: voice entry and microphone test (voice), the home window
    // (shell), the Contacts tool switch.
    std::function<void()> surAjoutVocal;
    std::function<void()> surTestMicro;
    std::function<void()> ouvrirAccueil;
    std::function<void()> afficherAccueil;
    bool contactsActif = outilContactsActif;

    // For tests and the shell.
    KeyTableView* tableProposes() const { return m_tableProposes; }
    KeyTableView* tablePerso() const { return m_tablePerso; }
    QString texteStatut() const;
    const QString& filtre() const { return m_filtre; }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construireFenetre();
    void ecrireStatut();
    KeyTableView* tableActive() const;
    void refuserSitePropose(const QString& verbe);
    void finMiseAJourSitesProposes(bool change);
    static QString texteLigne(const Site& site);

    Reglages& m_reglages;
    QPointer<SitesProposes> m_proposes;
    QWidget* m_fenetre = nullptr;
    KeyTableView* m_tableProposes = nullptr;
    KeyTableView* m_tablePerso = nullptr;
    QLabel* m_titreProposes = nullptr;
    QLabel* m_titrePerso = nullptr;
    QLabel* m_status = nullptr;
    QList<int> m_rowsProposes;
    QList<int> m_rowsPerso;
    QString m_filtre;
    FiltreSites m_filtrePerso;
    FiltreSites m_filtreProposes;
};

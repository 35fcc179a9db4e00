#pragma once

#include "app/contrats/ContratRadio.h"
#include "radio/AnnuaireRadio.h"
#include "radio/DossierRadio.h"
#include "radio/StationRadio.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class LecteurRadio;
class MiseEnVeille;
class ReveilRadio;
class QLabel;
class QWidget;
class TableRadio;

// The radio window: one list showing in turn a small menu, the favourites, a folder of stations
// (French ones, or the rest of the world) and search results, under a status line that says what
// plays, whether the sleep timer runs, what the list holds and which keys work. Closing it only
// hides it: the station plays on. Folder downloads and searches wait on the directory's request
// pool; their results come back to the main thread and are dropped once the window is gone.
class Radio : public QObject, public ContratRadio {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Radio)

public:
    enum class Vue { menu, favoris, dossier, recherche };

    Radio(LecteurRadio& lecteur, MiseEnVeille& veille, std::function<ReveilRadio*()> reveil,
          AnnuaireRadio annuaire = AnnuaireRadio::parDefaut());
    ~Radio() override;

    // What the shell calls.
    void afficher() override { ouvrir(); }
    QWidget* fenetre() const override;
    void afficherOptions() override { optionsRadio(); }
    void basculerFavoriChoisi() override;
    void viderListes() override;

    void ouvrir();
    void optionsRadio();
    void activer();
    void revenir();
    void supprimerFavori();
    void deplacerFavoriChoisi(int pas);
    void menuVeilleReveil();
    void ouvrirDossier(DossierRadio dossier);
    void demanderRecherche();
    void mettreAJourEtat();
    void selectionner(int ligne);

    QList<StationRadio> stationsAffichees() const;
    QStringList lignes() const;
    QString ligneChoisie() const;
    Vue vue() const { return m_vue; }
    TableRadio* table() const { return m_table; }
    QLabel* etat() const { return m_etat; }
    bool chargementEnCours(DossierRadio dossier) const { return m_chargement.contains(dossier); }

private:
    void construireFenetre();
    std::optional<StationRadio> stationChoisie() const;
    void finChargement(DossierRadio dossier, const std::optional<QList<StationRadio>>& liste, bool listeMontree);
    void finRecherche(const QList<StationRadio>& resultats, const QString& terme);
    void rendreFocus();

    LecteurRadio& m_lecteur;
    MiseEnVeille& m_veille;
    std::function<ReveilRadio*()> m_reveil;
    AnnuaireRadio m_annuaire;

    QWidget* m_fenetre = nullptr;
    QLabel* m_etat = nullptr;
    TableRadio* m_table = nullptr;
    const QList<DossierRadio> m_dossiers{DossierRadio::france, DossierRadio::divers};
    Vue m_vue = Vue::menu;
    DossierRadio m_dossier = DossierRadio::france; // the folder shown when `m_vue` is `dossier`
    QHash<DossierRadio, QList<StationRadio>> m_listes;
    QSet<DossierRadio> m_chargement;
    QSet<DossierRadio> m_miseAJourFaite;
    QList<StationRadio> m_resultatsRecherche;
    QString m_termeRecherche;
    bool m_rechercheEnCours = false;
};

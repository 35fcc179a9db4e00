#pragma once

#include "app/contrats/ContratCalculatrice.h"
#include "calculator/JournalCalculs.h"
#include "calculator/LigneCalcul.h"
#include "calculator/MoteurCalcul.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class ChampCalcul;
class FenetreOutil;
class KeyTableView;
class QLabel;
class QStandardItemModel;

// The calculator tool: its window (mode line, input field, result line, history, instructions),
// its engine, its history and its day files. The shell creates it on first use, shows it with
// `afficher` and routes the "Calculatrice" menu and the options command to it.
class Calculatrice : public QObject, public ContratCalculatrice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Calculatrice)

public:
    using Ligne = LigneCalcul;

    Calculatrice();
    ~Calculatrice() override;

    // What the shell calls.
    void afficher() override;
    QWidget* fenetre() const override;
    void afficherOptions() override;
    void changerMode() override;
    void changerAngle() override;
    void copierResultat() override;
    void ouvrirCalculsEnregistres() override;
    void vider() override;
    void ouvrirDossier() override;
    void afficherSignes() override;
    void supprimerDernierCalcul() override;

    // Keys of the window.
    void calculer();
    void rappeler(int pas);
    void reprendreLigne();
    void supprimerCalcul();
    // The browser deleted `texteLigne` from the file of `jour`: drop that calculation here too.
    void oublierLigne(const QDate& jour, const QString& texteLigne);
    void mettreAJourTextes();

    const MoteurCalcul& moteur() const { return m_moteur; }
    const QList<Ligne>& historique() const { return m_historique; }
    ChampCalcul* champ() const { return m_champ; }
    KeyTableView* table() const { return m_table; }
    QLabel* titre() const { return m_titre; }
    QLabel* affichage() const { return m_affichage; }
    QLabel* aide() const { return m_aide; }

private:
    void construireFenetre();
    void recharger();
    void refocaliser();
    void historiqueVide();

    MoteurCalcul m_moteur;
    std::unique_ptr<FenetreOutil> m_fenetre;
    QLabel* m_titre = nullptr;
    ChampCalcul* m_champ = nullptr;
    QLabel* m_affichage = nullptr;
    QLabel* m_titreHistorique = nullptr;
    KeyTableView* m_table = nullptr;
    QStandardItemModel* m_modele = nullptr;
    QLabel* m_aide = nullptr;
    QList<Ligne> m_historique;
    std::optional<int> m_rappel;
    JournalCalculs m_journal;
};

// Asks whether to delete a calculation, showing it as the user sees it; true only for "Supprimer".
bool confirmerSuppression(const QString& texte);

// The shell's factory for the calculator.
std::unique_ptr<ContratCalculatrice> creerCalculatrice();

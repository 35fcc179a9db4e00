#pragma once

#include "app/contrats/ContratProgrammeTV.h"
#include "platform/StatutTravail.h"
#include "tv/AffichageTV.h"
#include "tv/ModeleTV.h"
#include "tv/SourceTV.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

class ArchiveTV;
class ChampJourTV;
class FenetreTV;
class KeyTableView;
class ModeleLignesTV;
class QLabel;

// The TV guide tool: one window with a title line, an instruction line, a typed-day field and
// one list showing every channel's evening, or one channel's TV day. It asks the channel choice
// once, reads today's listings or downloads them with spoken progress, and, in a language the
// machine can translate into, shows titles and summaries translated.
class ProgrammeTV : public QObject, public ContratProgrammeTV {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgrammeTV)

public:
    explicit ProgrammeTV(SourceTV source = SourceTV::parDefaut());
    ~ProgrammeTV() override;

    // What the shell calls.
    void afficher() override;
    QWidget* fenetre() const override;
    void afficherOptions() override;
    void jourSuivant() override;
    void jourPrecedent() override;
    void mettreAJour() override;

    // Keys of the window.
    void activer();
    void retourOuFermeture();
    void validerJour();
    void quitterChampJour();

    const AffichageTV& affichage() const { return m_affichage; }
    bool chargement() const { return m_chargement; }
    KeyTableView* table() const { return m_table; }
    ChampJourTV* champJour() const { return m_champJour; }
    QLabel* titre() const { return m_titre; }
    QLabel* consigne() const { return m_consigne; }

private:
    void construireFenetre();
    std::optional<ChoixTV> demanderChoixTV();
    void chargerProgramme(bool forcer);
    void telecharger(const ChoixTV& choix, const QSet<QString>& liste);
    void lireProgramme(const QString& chemin, const ChoixTV& choix, const QSet<QString>& liste);
    void installerGuide(int numero, const ChoixTV& choix, GuideTV guide);
    void annoncerTelechargement(int pourcent, bool tailleInconnue, qint64 megaoctets);
    void annoncerLecture(int pourcent);
    void annoncerTraduction(int pourcent);
    void annoncerEtape(const QString& texte, const EtapeProgression& etape);
    // `reseau` false: the connection is not at fault (a full disk…), so no advice to check it.
    void afficherErreur(const QString& message, bool reseau = true);
    int afficherProgramme();
    void rafraichirLignes();
    void rafraichirApresTraduction();
    void annoncerJournee(int chaine);
    void ouvrirResume();
    void focaliserListe();
    void revenirAujourdhui();

    std::unique_ptr<FenetreTV> m_fenetre;
    QLabel* m_titre = nullptr;
    QLabel* m_consigne = nullptr;
    ChampJourTV* m_champJour = nullptr;
    KeyTableView* m_table = nullptr;
    ModeleLignesTV* m_modele = nullptr;
    ArchiveTV* m_archive = nullptr;

    AffichageTV m_affichage;
    bool m_chargement = false;
    int m_derniereAnnonce = -1;
    // Loading and translating: their delayed status and progress are never said once they ended.
    StatutTravail m_statut{this};
    // Each reading has its number: a reading that ends after a newer one started is dropped.
    int m_lecture = 0;
};

// The shell's factory for the TV guide.
std::unique_ptr<ContratProgrammeTV> creerProgrammeTV();

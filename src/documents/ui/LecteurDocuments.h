#pragma once

#include "app/contrats/ContratLecteurDocuments.h"
#include "documents/ListeDocuments.h"

#include <QDateTime>
#include <QImage>
#include <QObject>

#include <memory>
#include <optional>

class KeyTableView;
class StatutTravail;
class QLabel;
class QMainWindow;
class TexteLu;

// The "Lecteur de documents" tool: one window with an instruction line and either a list (the
// reader's menu, the places, a folder listing) or the text of the document just read. PDFs and
// images are read in the background; the result is shown in the text view, where the screen
// reader reads it line by line. The text can be saved in "corvelune documents" or copied.
class LecteurDocuments : public QObject, public ContratLecteurDocuments {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LecteurDocuments)

public:
    enum class Mode { menu, lieux, dossier };
    using Element = ElementDossier;

    LecteurDocuments();
    ~LecteurDocuments() override;

    // What the shell calls.
    void afficher() override;
    QWidget* fenetre() const override;
    void afficherOptions() override { optionsLecteur(); }
    void optionsLecteur();

    // The list and the text view.
    void activer();
    void remonter();
    void revenirALaListe();
    void mettreAJourConsigne();
    void rechargerListe(int ligne);
    QString ligneSelectionnee() const;
    QStringList lignesAffichees() const;

    // Places and listings.
    void montrerLieux();
    void ouvrirLieu(int ligne);
    void ouvrirElement(int ligne);
    void choisirAutreEmplacement();
    void listerDossier(const QString& dossier, const QString& nom, const QString& selection);

    // Reading.
    void ouvrirDocument(const QString& chemin);
    void reconnaitreImage(const QImage& image, const QString& nom);
    void lireImageCopiee();
    void montrerTexte(const QString& texte, const QString& nom, const QString& detail, const QString& messageVide);
    void terminerLecturePDF(const std::optional<QString>& texte, int pages, const QString& nom, bool motDePasseSaisi);
    void annoncerProgression(const StatutTravail& statut, int faites, int total);

    // Saving and copying.
    void enregistrerTexte();
    void copierTexte();
    void ouvrirDossierDocuments();

    // State, for tests.
    Mode mode() const { return m_mode; }
    bool occupe() const { return m_lecturesEnCours > 0; }
    std::optional<QString> nomDocument() const { return m_nomDocument; }
    QLabel* consigne() const { return m_consigne; }
    KeyTableView* table() const { return m_table; }
    TexteLu* zoneTexte() const { return m_zoneTexte; }

private:
    void construireFenetre();
    void amenerDevant();
    void echec(const QString& texte);
    static QString phraseSansMoteur();
    void alerte(const QString& titre, const QString& texte);
    void montrerListe();

    std::unique_ptr<QMainWindow> m_fenetre;
    QLabel* m_consigne = nullptr;
    KeyTableView* m_table = nullptr;
    TexteLu* m_zoneTexte = nullptr;
    QStringList m_lignesMenu;
    std::optional<QString> m_nomDocument;
    // Background readings running: a count, since a second reading may start while one runs.
    int m_lecturesEnCours = 0;
    Mode m_mode = Mode::menu;
    QString m_racine;
    QString m_dossierCourant;
    QList<Element> m_elements;
    int m_ligneLieu = 0;
    QDateTime m_derniereAnnonce;
};

// The shell's factory for the reader.
std::unique_ptr<ContratLecteurDocuments> creerLecteurDocuments();

#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class BoutonClavier;
class KeyTableView;
class QComboBox;
class QLabel;
class QLineEdit;

// The open and save panels: one keyboard list of the current folder (its parent first, then its
// folders, then the files of the chosen type), the file name field, the type list when there are
// several, and the accept and cancel buttons. Return on a folder opens it and on a file chooses
// it; Backspace goes up one folder; Tab and Shift-Tab go round the controls; Escape cancels. The
// list always has a current row, which the screen reader is told of.
class PanneauFichiers : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanneauFichiers)

public:
    enum class Mode { ouvrir, enregistrer };

    // `filtres` as Qt name filters ("Contacts vCard (*.vcf *.vcard)"), the first one applied;
    // `nom` is the name proposed when saving; `libelleAccepter` replaces "Ouvrir" or
    // "Enregistrer" when given.
    PanneauFichiers(const QString& titre, Mode mode, const QString& dossier, const QStringList& filtres = {},
                    const QString& nom = QString(), const QString& libelleAccepter = QString(),
                    QWidget* parent = nullptr);

    // Shows the panel and waits; the whole path chosen, or nothing.
    std::optional<QString> executer();

    QString dossier() const { return m_dossier; }
    KeyTableView* liste() const { return m_liste; }
    QLineEdit* champNom() const { return m_nom; }

    void reject() override;

private:
    struct Entree {
        QString nom;
        QString chemin;
        bool dossier = false;
    };

    // Shows `chemin`'s contents with the row of `selection` (a name) current, else the first.
    void afficherDossier(const QString& chemin, const QString& selection = QString());
    // The folder now shown, and without a screen reader its current row.
    void annoncerDossier();
    void activerLigne();
    void remonter();
    void valider();
    // Ends with `chemin`, after asking before a save replaces a file.
    void choisir(const QString& chemin);

    Mode m_mode;
    QString m_dossier;
    QList<Entree> m_entrees;
    QStringList m_filtres;
    QLabel* m_emplacement = nullptr;
    KeyTableView* m_liste = nullptr;
    QLineEdit* m_nom = nullptr;
    QComboBox* m_types = nullptr;
    BoutonClavier* m_accepter = nullptr;
    std::optional<QString> m_resultat;
};

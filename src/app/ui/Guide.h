#pragma once

#include "app/ContenuGuide.h"

#include <QWidget>

#include <optional>

class KeyTableView;
class ModeleGuide;
class QEventLoop;
class QLabel;

// The built-in manual: one modal window holding one keyboard list on two levels, the chapters
// and then the lines of the chapter opened. Return opens a chapter, Escape goes back to the
// chapters and, from there, closes the manual. Each opening uses a new Guide:
//
//     Guide guide;
//     guide.afficher(); // returns once the manual is closed
class Guide : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Guide)

public:
    explicit Guide(QWidget* parent = nullptr);
    // A manual over other chapters (tests show both Contacts variants).
    explicit Guide(QList<ChapitreGuide> chapitres, QWidget* parent = nullptr);
    ~Guide() override;

    // Shows the chapters, announces them and waits until the manual is closed.
    void afficher();
    // The first half of `afficher`: shown, focused and announced, without waiting.
    void montrer();

    std::optional<int> chapitreOuvert() const { return m_chapitreOuvert; }
    KeyTableView* table() const { return m_table; }
    QString titre() const;
    QString consigne() const;
    // The text of a row as the list shows it; empty out of range.
    QString texteLigne(int ligne) const;

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    void majTitres();
    void ouvrirChapitre();
    void revenirAuxChapitres();
    void fermer();
    void annoncerPosition();

    QList<ChapitreGuide> m_chapitres;
    std::optional<int> m_chapitreOuvert;
    QLabel* m_titre = nullptr;
    QLabel* m_consigne = nullptr;
    KeyTableView* m_table = nullptr;
    ModeleGuide* m_modele = nullptr;
    QEventLoop* m_boucle = nullptr;
};

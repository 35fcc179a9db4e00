#pragma once

#include "calculator/JoursEnregistres.h"

#include <QDialog>

#include <functional>
#include <optional>

class KeyTableView;
class QLabel;
class QStandardItemModel;

// The browser of saved days, a modal window over one list: first the days, newest first, then
// the calculations of the day opened, newest first. Return on a calculation takes its result
// back into the calculator; Delete removes it from its file. Made anew for each opening.
class CalculsEnregistres : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalculsEnregistres)

public:
    explicit CalculsEnregistres(const QString& dossier, QWidget* parent = nullptr);
    ~CalculsEnregistres() override;

    bool vide() const { return m_jours.isEmpty(); }
    const QList<JourEnregistre>& jours() const { return m_jours; }
    std::optional<int> jourOuvert() const { return m_jourOuvert; }
    // The result chosen to take back, once the window has closed.
    std::optional<QString> repris() const { return m_repris; }
    // Told after a line has left its file: the day and the line.
    std::function<void(const QDate&, const QString&)> surSuppression;

    // Shows the list of days and waits until the browser closes.
    void afficherModal();

    void activer();
    void supprimerLigne();
    void revenir();

    KeyTableView* table() const { return m_table; }
    QLabel* titre() const { return m_titre; }

private:
    void chargerJours();
    void mettreAJourTextes();
    void recharger();
    QString libelleListeJour(const JourEnregistre& jour) const;

    QString m_dossier;
    QList<JourEnregistre> m_jours;
    std::optional<int> m_jourOuvert;
    QLabel* m_titre = nullptr;
    QLabel* m_consigne = nullptr;
    KeyTableView* m_table = nullptr;
    QStandardItemModel* m_modele = nullptr;
    std::optional<QString> m_repris;
};

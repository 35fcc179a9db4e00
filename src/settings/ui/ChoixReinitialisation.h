#pragma once

#include "settings/PreferenceCorvelune.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QTimer>

#include <optional>

class KeyTableView;
class QPushButton;

// The checklist of the preferences reset. Row 0 ticks or unticks everything, one row per group
// follows, and the last row validates. Space (and Return) ticks the selected row, Return or Space
// on the last row validates, Tab goes to the validate button (Shift-Tab to "Annuler"), Escape or
// closing cancels.
class ChoixReinitialisation : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoixReinitialisation)

public:
    explicit ChoixReinitialisation(const QList<PreferenceCorvelune>& preferences, QWidget* parent = nullptr);

    // Shows the window and waits: the ticked groups in list order, or nothing when cancelled.
    std::optional<QList<PreferenceCorvelune>> executer();

    KeyTableView* table() const { return m_table; }
    QPushButton* boutonReinitialiser() const { return m_boutonReinitialiser; }
    QPushButton* boutonAnnuler() const { return m_boutonAnnuler; }
    const std::optional<QList<PreferenceCorvelune>>& resultat() const { return m_resultat; }

    void reject() override;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void basculer();
    void entree();
    void boutonValider();
    void valider();
    void allerAuBouton();
    void remplir(int ligne);
    bool toutCoche() const { return m_cochees.size() == m_preferences.size(); }

    QList<PreferenceCorvelune> m_preferences;
    QSet<int> m_cochees;
    KeyTableView* m_table = nullptr;
    QPushButton* m_boutonAnnuler = nullptr;
    QPushButton* m_boutonReinitialiser = nullptr;
    std::optional<QList<PreferenceCorvelune>> m_resultat;
    // The instruction, said once the screen reader has read the dialog and its starting row.
    QTimer m_consigne;
};

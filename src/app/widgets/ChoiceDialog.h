#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class KeyTableView;

// A small modal window that lists texts and answers the row chosen, or nothing. Return, keypad
// Enter or a double-click choose the selected row; Escape or the close button cancel. Typing the
// first letters of a row selects it. Titles and rows arrive translated.
//
//     ChoiceDialog dialogue(traduire("Langue"), noms, indexActuel);
//     if (const auto ligne = dialogue.run()) ...
//
// Tools usually go through Dialogues::courant().choisir(...) so that tests can script the answer.
class ChoiceDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceDialog)

public:
    // `selection` outside the rows falls back to the first row; an empty list selects nothing.
    ChoiceDialog(const QString& titre, const QStringList& items, int selection = 0, QWidget* parent = nullptr);

    // Shows the window, focuses the list and waits; the row chosen or nothing.
    std::optional<int> run();

    KeyTableView* table() const { return m_table; }
    std::optional<int> result() const { return m_result; }

    // Chooses the selected row; does nothing (the dialog stays) when no row is selected.
    void activateChoice();
    // Ends with nothing chosen.
    void cancelChoice();

    void reject() override;

private:
    KeyTableView* m_table = nullptr;
    std::optional<int> m_result;
};

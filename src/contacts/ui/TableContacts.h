#pragma once

#include "app/widgets/KeyTableView.h"

#include <functional>

// The address book's list: Return, Delete and Escape as every list (onActivate, onDelete,
// onCancel), plus Ctrl+N, Ctrl+E and Ctrl+I with exactly Ctrl held, while the list has the
// keyboard in the active window. Those keys are taken before any menu shortcut sees them.
class TableContacts : public KeyTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableContacts)

public:
    explicit TableContacts(QWidget* parent = nullptr) : KeyTableView(parent) {}

    std::function<void()> surAjout;
    std::function<void()> surModif;
    std::function<void()> surImport;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    // The closure a key calls, when it is one of ours here and now.
    std::function<void()>* commande(const QKeyEvent* evenement);
};

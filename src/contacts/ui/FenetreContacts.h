#pragma once

#include <QWidget>

#include <functional>

// The address book's window: closing it only hides it, the controller keeps its list and row.
class FenetreContacts : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FenetreContacts)

public:
    explicit FenetreContacts(QWidget* parent = nullptr) : QWidget(parent) {}

    std::function<void()> surFermeture;

protected:
    void closeEvent(QCloseEvent* evenement) override;
};

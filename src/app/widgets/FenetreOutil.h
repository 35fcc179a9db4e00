#pragma once

#include <QMainWindow>

#include <functional>

// A tool's window that closing only hides: the controller keeps it, with what it holds (a
// calculator's history, a running download), for the next opening, and `surFermeture` brings
// the home window back.
class FenetreOutil : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FenetreOutil)

public:
    explicit FenetreOutil(QWidget* parent = nullptr) : QMainWindow(parent) {}

    std::function<void()> surFermeture;

protected:
    void closeEvent(QCloseEvent* evenement) override;
};

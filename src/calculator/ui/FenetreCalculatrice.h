#pragma once

#include <QMainWindow>

#include <functional>

// A tool window that closing only hides: the controller keeps it, with its history and its
// input, for the next opening.
class FenetreCalculatrice : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FenetreCalculatrice)

public:
    explicit FenetreCalculatrice(QWidget* parent = nullptr) : QMainWindow(parent) {}

    std::function<void()> surFermeture;

protected:
    void closeEvent(QCloseEvent* evenement) override;
};

#pragma once

#include <QLineEdit>

#include <functional>

// The calculator's input line. Return, Escape, Up and Down call the owner's closures; the
// calculator's menu keys (Ctrl+T, D, L, R, comma, 0 and Shift+Ctrl+C) are left to the menus
// instead of being taken as editing keys.
class ChampCalcul : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChampCalcul)

public:
    explicit ChampCalcul(QWidget* parent = nullptr);

    std::function<void()> surEntree;
    std::function<void()> surEchap;
    std::function<void()> surHaut;
    std::function<void()> surBas;

    // Gives the field the focus with the caret after the last character.
    void focaliser();

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

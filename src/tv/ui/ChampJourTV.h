#pragma once

#include <QLineEdit>

#include <functional>

// The typed-day field: Return validates; Escape, Tab and Shift-Tab go back to the list. The
// guide's menu keys (Ctrl+U, Ctrl+J, Shift+Ctrl+J, Ctrl+comma, Ctrl+0) reach the menus.
class ChampJourTV : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChampJourTV)

public:
    explicit ChampJourTV(QWidget* parent = nullptr) : QLineEdit(parent) {}

    std::function<void()> surEntree;
    std::function<void()> surQuitter;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

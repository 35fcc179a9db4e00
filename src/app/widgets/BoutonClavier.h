#pragma once

#include <QPushButton>

// A push button that Tab always reaches and that Return or keypad Enter (any modifier) press
// once, whatever the window's default button is. Space presses it as usual.
class BoutonClavier : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoutonClavier)

public:
    explicit BoutonClavier(const QString& texte, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* evenement) override;
};

#pragma once

#include <QPointer>

class QWidget;

// Keeps a parentless dialog above the window below it for as long as the dialog lives, without
// tying the dialog's life to that window: a window closed (and deleted) while one of its
// questions is open must not take the dialog, which its caller still holds, with it. The window
// below is the active one, or, when none is active (a dialog opened right after another closed,
// before the window manager has given the keyboard back), the one that had the keyboard last,
// else the one the program shows. When the dialog has closed, that window is made active again
// with its focus on the control it had: the screen reader finds an active window and a focus,
// and the next key reaches the program.
//
//     const Superposition dessus(this);
//     show(); ...; exec();
class Superposition {
    Q_DISABLE_COPY_MOVE(Superposition)

public:
    explicit Superposition(QWidget* dialogue);
    ~Superposition();

    // The window the dialog stands above (null when the program shows none).
    QWidget* dessous() const { return m_dessous; }

private:
    QPointer<QWidget> m_dialogue;
    QPointer<QWidget> m_dessous;
};

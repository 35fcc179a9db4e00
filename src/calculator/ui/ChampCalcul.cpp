/*
 * Sorts the calculator's keys between the menus, the owner's closures and normal editing. Qt sends
 * ShortcutOverride first to ask whether the field wants a key ahead of the shortcuts: event
 * refuses the menu keys and claims Return, Enter, Escape, Up and Down. A claimed key then reaches
 * keyPressEvent, which runs its closure.
 */
#include "calculator/ui/ChampCalcul.h"

#include <QKeyEvent>

namespace {
bool estToucheDeMenu(const QKeyEvent* touche) {
    // Dropping the keypad flag lets Ctrl+0 on the number pad match like the one on the main row.
    const Qt::KeyboardModifiers modificateurs = touche->modifiers() & ~Qt::KeypadModifier;
    if (modificateurs == Qt::ControlModifier) {
        switch (touche->key()) {
        case Qt::Key_T:
        case Qt::Key_D:
        case Qt::Key_L:
        case Qt::Key_R:
        case Qt::Key_Comma:
        case Qt::Key_0:
            return true;
        default:
            return false;
        }
    }
    return modificateurs == (Qt::ControlModifier | Qt::ShiftModifier) && touche->key() == Qt::Key_C;
}
} // namespace

ChampCalcul::ChampCalcul(QWidget* parent) : QLineEdit(parent) {}

void ChampCalcul::focaliser() {
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(int(text().size()));
}

bool ChampCalcul::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (estToucheDeMenu(touche)) {
            // Ignoring the event leaves the key to the shortcuts, and returning true keeps
            // QLineEdit from claiming it.
            evenement->ignore();
            return true;
        }
        // Our own keys stay ours even if a window shortcut uses them.
        switch (touche->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
            evenement->accept();
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(evenement);
}

void ChampCalcul::keyPressEvent(QKeyEvent* evenement) {
    std::function<void()>* action = nullptr;
    switch (evenement->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action = &surEntree;
        break;
    case Qt::Key_Escape:
        action = &surEchap;
        break;
    case Qt::Key_Up:
        action = &surHaut;
        break;
    case Qt::Key_Down:
        action = &surBas;
        break;
    default:
        break;
    }
    // A key whose closure is not set falls through to QLineEdit.
    if (action && *action) {
        (*action)();
        evenement->accept();
        return;
    }
    QLineEdit::keyPressEvent(evenement);
}

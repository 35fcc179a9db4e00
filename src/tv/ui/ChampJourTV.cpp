/*
 * Decides which keys the field keeps and which ones go on to the window's shortcuts. Qt first
 * sends a ShortcutOverride, in which event() refuses the menu keys and claims Return, Enter and
 * Escape; the claimed keys then reach keyPressEvent, which calls surEntree or surQuitter. A key
 * whose callback is empty keeps its QLineEdit behaviour.
 */
#include "tv/ui/ChampJourTV.h"

#include <QKeyEvent>

namespace {
bool estToucheDeMenu(const QKeyEvent* touche) {
    // The keypad flag is dropped so that Ctrl+0 typed on the numeric keypad matches too.
    const Qt::KeyboardModifiers modificateurs = touche->modifiers() & ~Qt::KeypadModifier;
    if (modificateurs == Qt::ControlModifier)
        return touche->key() == Qt::Key_U || touche->key() == Qt::Key_J || touche->key() == Qt::Key_Comma ||
               touche->key() == Qt::Key_0;
    return modificateurs == (Qt::ControlModifier | Qt::ShiftModifier) && touche->key() == Qt::Key_J;
}
} // namespace

bool ChampJourTV::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (estToucheDeMenu(touche)) {
            evenement->ignore();
            return true;
        }
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter || touche->key() == Qt::Key_Escape) {
            evenement->accept();
            return true;
        }
    }
    // Tab and Shift-Tab leave the field through our own path, not the focus chain.
    if (evenement->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        // QWidget::event would turn Tab into a focus change before keyPressEvent saw it, so it is
        // caught here.
        if ((touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab) && surQuitter) {
            surQuitter();
            return true;
        }
    }
    return QLineEdit::event(evenement);
}

void ChampJourTV::keyPressEvent(QKeyEvent* evenement) {
    switch (evenement->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (surEntree) {
            surEntree();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (surQuitter) {
            surQuitter();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(evenement);
}

/*
 * Splits the keys pressed on the podcast list between player commands, handed to the owner through
 * callbacks that may be unset, and list keys, left to KeyTableView. A key first reaches event() as
 * a ShortcutOverride; accepting it there makes Qt deliver it as an ordinary key press, which
 * keyPressEvent() then sorts. That method tests Ctrl before the bare keys, so its later branches
 * can assume Ctrl is up.
 */
#include "podcasts/ui/TablePodcasts.h"

#include <QKeyEvent>

namespace {
bool estEntree(const QKeyEvent* touche) {
    return touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
}
bool estFleche(const QKeyEvent* touche) {
    switch (touche->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}
bool estDeplacement(const QKeyEvent* touche) {
    switch (touche->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}
bool avecControle(const QKeyEvent* touche) {
    // Looks at the Ctrl bit alone, so Ctrl+Shift+Left counts as Ctrl+Left.
    return touche->modifiers() & Qt::ControlModifier;
}
} // namespace

TablePodcasts::TablePodcasts(QWidget* parent) : KeyTableView(parent) {}

bool TablePodcasts::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride) {
        // Ctrl with an arrow is the player's, whatever the window's shortcuts.
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (estFleche(touche) && avecControle(touche)) {
            evenement->accept();
            return true;
        }
    }
    return KeyTableView::event(evenement);
}

void TablePodcasts::keyPressEvent(QKeyEvent* evenement) {
    if (estEntree(evenement)) {
        KeyTableView::keyPressEvent(evenement);
        return;
    }
    if (avecControle(evenement)) {
        if (estFleche(evenement)) {
            // Consumed even without an owner: the list must not move on a player key.
            switch (evenement->key()) {
            case Qt::Key_Left:
                if (surDeplacer)
                    surDeplacer(-15);
                break;
            case Qt::Key_Right:
                if (surDeplacer)
                    surDeplacer(30);
                break;
            case Qt::Key_Up:
                if (surVolume)
                    surVolume(0.1f);
                break;
            // Only Key_Down can arrive here, since estFleche() admits just the four arrows.
            default:
                if (surVolume)
                    surVolume(-0.1f);
                break;
            }
            evenement->accept();
            return;
        }
        // Returning here keeps Ctrl+Space from pausing and Ctrl+Home from asking surAttente.
        KeyTableView::keyPressEvent(evenement);
        return;
    }
    if (evenement->key() == Qt::Key_Space) {
        if (surEspace)
            surEspace();
        evenement->accept();
        return;
    }
    // The order of the tests matters: surAttente is called only for a movement key, and only when
    // set.
    if (estDeplacement(evenement) && surAttente && surAttente()) {
        evenement->accept();
        return;
    }
    // Unlike Space, Right without a callback falls through to the list.
    if (evenement->key() == Qt::Key_Right && surResume) {
        surResume();
        evenement->accept();
        return;
    }
    KeyTableView::keyPressEvent(evenement);
}

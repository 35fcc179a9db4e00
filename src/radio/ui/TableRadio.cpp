/*
 * Turns Ctrl and Alt arrows into calls to the owner and shows plain strings through a small list
 * model. Qt sends ShortcutOverride before the key press: accepting it in event() makes the key
 * reach keyPressEvent instead of firing a shortcut. Other keys go to the base list.
 */
#include "radio/ui/TableRadio.h"

#include <QKeyEvent>

namespace {
Qt::KeyboardModifiers modificateurs(const QKeyEvent* touche) {
    // On macOS the arrow keys carry the keypad flag although the user holds no modifier.
    return touche->modifiers() & ~Qt::KeypadModifier;
}
bool fleche(const QKeyEvent* touche) {
    return touche->key() == Qt::Key_Up || touche->key() == Qt::Key_Down;
}
} // namespace

TableRadio::TableRadio(QWidget* parent) : KeyTableView(parent), m_modele(new Modele(this)) {
    setModel(m_modele);
}

QVariant TableRadio::Modele::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return lignes[index.row()];
    return {};
}

void TableRadio::remplacerLignes(const QStringList& lignes) {
    m_modele->remplacer(lignes);
}

bool TableRadio::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride) {
        // Ctrl-arrows and Alt-arrows are this list's own keys, whatever the window's shortcuts.
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (fleche(touche) && (modificateurs(touche) & (Qt::ControlModifier | Qt::AltModifier))) {
            evenement->accept();
            return true;
        }
    }
    return KeyTableView::event(evenement);
}

void TableRadio::keyPressEvent(QKeyEvent* evenement) {
    if (fleche(evenement)) {
        const Qt::KeyboardModifiers mods = modificateurs(evenement);
        const bool haut = evenement->key() == Qt::Key_Up;
        // Tested before Alt, so Ctrl+Alt+Up changes the volume and moves nothing.
        if (mods & Qt::ControlModifier) {
            // Consumed even without an owner: the list must not move its row on a volume key.
            if (surVolume)
                surVolume(haut ? 0.1f : -0.1f);
            evenement->accept();
            return;
        }
        // Without an owner for moves, the key falls through to the base list, unlike the volume
        // keys.
        if ((mods & Qt::AltModifier) && surDeplacer) {
            surDeplacer(haut ? -1 : 1);
            evenement->accept();
            return;
        }
    }
    KeyTableView::keyPressEvent(evenement);
}

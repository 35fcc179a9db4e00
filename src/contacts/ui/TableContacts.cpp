#include "contacts/ui/TableContacts.h"

#include <QApplication>
#include <QKeyEvent>

std::function<void()>* TableContacts::commande(const QKeyEvent* evenement) {
    // Exactly Ctrl: Shift, Alt, Meta or the keypad flag each make it another key.
    if (evenement->modifiers() != Qt::ControlModifier || !hasFocus() || QApplication::activeWindow() != window())
        return nullptr;
    switch (evenement->key()) {
    case Qt::Key_N:
        return &surAjout;
    case Qt::Key_E:
        return &surModif;
    case Qt::Key_I:
        return &surImport;
    default:
        return nullptr;
    }
}

bool TableContacts::event(QEvent* evenement) {
    // Claimed before the menus' shortcuts: the list is where these keys mean the address book.
    if (evenement->type() == QEvent::ShortcutOverride && commande(static_cast<QKeyEvent*>(evenement))) {
        evenement->accept();
        return true;
    }
    return KeyTableView::event(evenement);
}

void TableContacts::keyPressEvent(QKeyEvent* evenement) {
    if (std::function<void()>* action = commande(evenement)) {
        evenement->accept();
        if (*action)
            (*action)();
        return;
    }
    KeyTableView::keyPressEvent(evenement);
}

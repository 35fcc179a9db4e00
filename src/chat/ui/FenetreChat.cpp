#include "chat/ui/FenetreChat.h"

#include <QCloseEvent>
#include <QKeyEvent>

FenetreChat::FenetreChat(QWidget* parent) : QWidget(parent, Qt::Window) {
    installEventFilter(this);
}

void FenetreChat::surveiller(QWidget* controle) {
    controle->installEventFilter(this);
}

bool FenetreChat::estRaccourci(int touche, Qt::KeyboardModifiers modificateurs) {
    // The keypad's flag does not count; Shift, Ctrl, Alt and Meta must be exactly Ctrl or Ctrl+Shift.
    modificateurs &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (modificateurs == Qt::ControlModifier)
        return touche == Qt::Key_L || touche == Qt::Key_I || touche == Qt::Key_D || touche == Qt::Key_R;
    return modificateurs == (Qt::ControlModifier | Qt::ShiftModifier) && touche == Qt::Key_M;
}

void FenetreChat::closeEvent(QCloseEvent* evenement) {
    evenement->ignore();
    if (surFermeture)
        surFermeture();
}

bool FenetreChat::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride || evenement->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (isActiveWindow() && estRaccourci(touche->key(), touche->modifiers())) {
            if (evenement->type() == QEvent::ShortcutOverride) {
                // Accepted here, the key comes back as a key press instead of reaching a menu.
                evenement->accept();
                return true;
            }
            if (surRaccourci && surRaccourci(touche->key(), touche->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

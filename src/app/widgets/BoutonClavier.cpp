#include "app/widgets/BoutonClavier.h"

#include <QKeyEvent>

BoutonClavier::BoutonClavier(const QString& texte, QWidget* parent) : QPushButton(texte, parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A focused auto-default button would take over the dialog's default: keep the default fixed.
    setAutoDefault(false);
}

void BoutonClavier::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        // A held key presses once.
        evenement->accept();
        if (!evenement->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(evenement);
}

#include "app/widgets/BoutonClavier.h"

#include <QKeyEvent>

BoutonClavier::BoutonClavier(const QString& texte, QWidget* parent) : QPushButton(texte, parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A focused auto-default button would take over the dialog's default: keep the default fixed.
    setAutoDefault(false);
}

void BoutonClavier::keyPressEvent(QKeyEvent* evenement) {
    if ((evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) && !evenement->isAutoRepeat()) {
        evenement->accept();
        click();
        return;
    }
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        evenement->accept();
        return;
    }
    QPushButton::keyPressEvent(evenement);
}

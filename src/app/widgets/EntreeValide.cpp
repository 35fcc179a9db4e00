#include "app/widgets/EntreeValide.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

EntreeValide::EntreeValide(QLineEdit* champ, QAbstractButton* bouton, QWidget* suivant)
    : QObject(champ), m_bouton(bouton), m_suivant(suivant) {
    champ->installEventFilter(this);
}

bool EntreeValide::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() != QEvent::KeyPress && evenement->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(objet, evenement);
    auto* touche = static_cast<QKeyEvent*>(evenement);
    if (touche->key() != Qt::Key_Return && touche->key() != Qt::Key_Enter)
        return QObject::eventFilter(objet, evenement);
    if (evenement->type() == QEvent::ShortcutOverride) {
        // Keep Return for the field rather than any window shortcut.
        evenement->accept();
        return true;
    }
    if (m_suivant && m_suivant->isVisible()) {
        m_suivant->setFocus(Qt::TabFocusReason);
    } else if (m_bouton) {
        // The click may close the dialog and delete this filter: touch nothing after it.
        QPointer<QAbstractButton> bouton = m_bouton;
        bouton->click();
    }
    return true;
}

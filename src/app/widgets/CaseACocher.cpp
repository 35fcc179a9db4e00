#include "app/widgets/CaseACocher.h"

#include <QKeyEvent>

CaseACocher::CaseACocher(const QString& libelle, QWidget* parent) : QCheckBox(libelle, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

bool CaseACocher::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter || touche->key() == Qt::Key_Escape) {
            evenement->accept();
            return true;
        }
    }
    return QCheckBox::event(evenement);
}

void CaseACocher::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        evenement->accept();
        if (surEntree)
            surEntree();
        return;
    }
    if (evenement->key() == Qt::Key_Escape) {
        evenement->accept();
        if (surEchap)
            surEchap();
        return;
    }
    QCheckBox::keyPressEvent(evenement);
}

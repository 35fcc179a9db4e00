/*
 * Offers events and key presses to ToucheFormulaire first and passes to QCheckBox only those it
 * declines; the closures are read at each press, so they can be set after construction.
 */
#include "app/widgets/CaseACocher.h"

#include "app/widgets/ToucheFormulaire.h"

#include <QKeyEvent>

CaseACocher::CaseACocher(const QString& libelle, QWidget* parent) : QCheckBox(libelle, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

bool CaseACocher::event(QEvent* evenement) {
    if (ToucheFormulaire::reserver(evenement, true))
        return true;
    return QCheckBox::event(evenement);
}

void CaseACocher::keyPressEvent(QKeyEvent* evenement) {
    if (!ToucheFormulaire::traiter(evenement, surEntree, surEchap))
        QCheckBox::keyPressEvent(evenement);
}

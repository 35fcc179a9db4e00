/*
 * Ignoring the event leaves Qt nothing to close: the window hides, then `surFermeture` runs if
 * set.
 */
#include "contacts/ui/FenetreContacts.h"

#include <QCloseEvent>

void FenetreContacts::closeEvent(QCloseEvent* evenement) {
    evenement->ignore();
    hide();
    if (surFermeture)
        surFermeture();
}

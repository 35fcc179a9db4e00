/*
 * Turns a close request into hiding the window, then calls `surFermeture` if set.
 */
#include "app/widgets/FenetreOutil.h"

#include <QCloseEvent>

void FenetreOutil::closeEvent(QCloseEvent* evenement) {
    evenement->ignore();
    hide();
    if (surFermeture)
        surFermeture();
}

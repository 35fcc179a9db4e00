/*
 * Closing hides the window, then tells the owner through surFermeture.
 */
#include "calculator/ui/FenetreCalculatrice.h"

#include <QCloseEvent>

void FenetreCalculatrice::closeEvent(QCloseEvent* evenement) {
    evenement->ignore();
    hide();
    if (surFermeture)
        surFermeture();
}

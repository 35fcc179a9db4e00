/*
 * Sends a status text to annoncerStatut, or to annoncer when that callback is unset.
 */
#include "settings/ContexteSites.h"

#include "app/Alertes.h"

void ContexteSites::statut(const QString& texte) const {
    if (annoncerStatut)
        annoncerStatut(texte);
    else
        annoncer(texte);
}

/*
 * Passes each message on: announcements go to the Annonceur, dialogs to whichever Dialogues object
 * is current at the time of the call, and answers come back unchanged.
 */
#include "app/Alertes.h"

#include "platform/Annonceur.h"

void annoncer(const QString& texte) { Annonceur::annoncer(texte); }

// Differs from annoncer() only by its explicit priority.
void annoncerEvenement(const QString& texte) {
    Annonceur::annoncer(texte, Annonceur::Priorite::Evenement);
}

void informer(const QString& titre, const QString& texte) { Dialogues::courant().informer(titre, texte); }

bool confirmer(const QString& titre, const QString& texte, const QString& action) {
    return Dialogues::courant().confirmer(titre, texte, action);
}

std::optional<QString> demanderTexte(const QString& titre, const QString& message, bool secret,
                                     const QString& valeur) {
    return Dialogues::courant().demanderTexte(titre, message, secret, valeur);
}

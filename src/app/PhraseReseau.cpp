/*
 * Maps each kind of download failure to one translated sentence, and a download without failure to
 * an empty text.
 */
#include "app/PhraseReseau.h"

#include "app/Traduction.h"

QString phraseReseau(const RequeteReseau::Issue& issue) {
    using E = RequeteReseau::Echec;
    // Without a default branch, a compiler that checks enum switches can point out a new Echec
    // value not handled here.
    switch (issue.echec) {
    case E::Aucune:
        return {};
    case E::Delai:
        return traduire("Le serveur n’a pas répondu à temps.");
    case E::Refus:
        return traduire("Le serveur a refusé la connexion.");
    case E::Injoignable:
        return traduire("Le serveur est injoignable.");
    case E::Interrompue:
        return traduire("Le téléchargement s’est interrompu avant la fin.");
    case E::TropGrande:
        return traduire("Le fichier à télécharger est trop gros.");
    case E::Statut:
        return traduire("Le serveur a répondu avec le code %@.", {QString::number(issue.statut)});
    case E::Illisible:
        return traduire("La réponse du serveur est illisible.");
    // Leaves the switch for the last sentence, which also answers for a value matching no case.
    case E::Reception:
        break;
    }
    return traduire("Écriture du fichier téléchargé impossible.");
}

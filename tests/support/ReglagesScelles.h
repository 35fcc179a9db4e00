#pragma once

// Settings behind a password, made the way a user makes them: a settings file saved without a
// password, then the creation flow, whose two password prompts the current dialogues answer.

#include "platform/Dialogues.h"
#include "settings/Reglages.h"

#include <QString>

// False when the file cannot be saved or the password cannot be created (the sealing engine
// missing, say).
inline bool creerReglagesScelles(Reglages& reglages, const QString& motDePasse, Configuration depart = {}) {
    depart.sans_mot_de_passe = true;
    if (!reglages.sauvegarderConfiguration(depart))
        return false;
    Dialogues::courant().repondre({motDePasse, motDePasse, 0});
    return reglages.creerMotDePasse();
}

#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell calls on the radio window controller (`afficher` brings the radio forward and
// announces it; `afficherOptions` is "Options de la Radio").
class ContratRadio : public ControleurOutil {
public:
    // Toggles the chosen station (or the radio's current one) as a favourite, with its report.
    virtual void basculerFavoriChoisi() = 0;
    // Preferences reset: back to the menu view with fresh lists; playback goes on.
    virtual void viderListes() = 0;
};

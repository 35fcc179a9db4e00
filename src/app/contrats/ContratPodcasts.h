#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell calls on the podcasts window controller (`afficher` brings it forward and
// announces "Podcasts. " with the player's status; `afficherOptions` is "Options des podcasts").
class ContratPodcasts : public ControleurOutil {
public:
    // Follows, or after confirmation unfollows, the podcast shown in the window.
    virtual void basculerSuivi() = 0;
    // The modal speed choice list; works without the window being shown.
    virtual void menuVitesse() = 0;
    // Preferences reset: back to the menu view, results and open podcast forgotten.
    virtual void viderListes() = 0;
};

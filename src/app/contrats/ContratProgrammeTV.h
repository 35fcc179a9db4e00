#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell's "Télé" menu calls on the TV guide (`afficher` is its opening, which asks the
// channel choice on first use).
class ContratProgrammeTV : public ControleurOutil {
public:
    virtual void jourSuivant() = 0;
    virtual void jourPrecedent() = 0;
    virtual void mettreAJour() = 0;
};

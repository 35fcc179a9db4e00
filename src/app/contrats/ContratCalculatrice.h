#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell's "Calculatrice" menu and the preferences reset call on the calculator.
class ContratCalculatrice : public ControleurOutil {
public:
    virtual void changerMode() = 0;
    virtual void changerAngle() = 0;
    virtual void copierResultat() = 0;
    virtual void ouvrirCalculsEnregistres() = 0;
    virtual void vider() = 0;
    virtual void ouvrirDossier() = 0;
    virtual void afficherSignes() = 0;
    virtual void supprimerDernierCalcul() = 0;
};

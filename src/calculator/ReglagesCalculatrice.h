#pragma once

#include "calculator/MoteurCalcul.h"

// The calculator's two user settings, "calculatrice.mode" and "calculatrice.angle".
namespace ReglagesCalculatrice {

// Missing or unknown values give the classic mode and degrees.
ModeCalcul lireMode();
UniteAngle lireAngle();
void enregistrerMode(ModeCalcul mode);
void enregistrerAngle(UniteAngle angle);

} // namespace ReglagesCalculatrice

// The preferences reset's calculator entry: both settings go (the day files stay). The shell
// then drops its calculator controller, so the next opening starts from the defaults.
void effacerReglagesCalculatrice();

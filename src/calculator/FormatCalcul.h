#pragma once

#include "calculator/MoteurCalcul.h"

#include <QString>

// The texts of the calculator: written results, spoken forms, the leading-operator rule and
// the help texts.
namespace FormatCalcul {

// What `preparer` gives: the line the engine evaluates and the calculation that is recorded.
struct CalculPrepare {
    QString expression;
    QString calcul;
};

// The written result: plain decimal between 1e-9 and 1e15, "m × 10^e" outside.
QString formater(double x);
// Plain decimal, French conventions, at most 12 significant digits, no grouping.
QString formaterDecimal(double x);
// The text the screen reader is given for a calculation or a result: signs become words.
QString texteParle(const QString& texte);
// A typed line starting with + * / ^ continues from the engine's last result.
CalculPrepare preparer(const QString& saisie, const MoteurCalcul& moteur);
QString libelleMode(ModeCalcul mode);
QString libelleAngle(UniteAngle angle);
// The classic mode's help as a translation key, and as the user reads it.
const char* cleAideClassique();
QString aideClassique();
QString aideScientifique();

} // namespace FormatCalcul

// Any typed line: the engine gives a finite result or a French sentence, never a crash, a hang or a
// negative zero, in either mode and angle unit; and the written and spoken forms of the line never fail.
#include "calculator/FormatCalcul.h"
#include "calculator/MoteurCalcul.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille == 0)
        return 0;
    // First byte: mode, unit and whether a last result exists; the rest is the line.
    const uint8_t reglage = donnees[0];
    const QString ligne = QString::fromUtf8(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1));
    MoteurCalcul moteur;
    moteur.mode = (reglage & 1) ? ModeCalcul::scientifique : ModeCalcul::classique;
    moteur.angle = (reglage & 2) ? UniteAngle::radians : UniteAngle::degres;
    if (reglage & 4)
        moteur.dernierResultat = 12.5;
    const auto prepare = FormatCalcul::preparer(ligne, moteur);
    try {
        const double valeur = moteur.evaluer(prepare.expression);
        if (!std::isfinite(valeur) || std::signbit(valeur) != (valeur < 0))
            __builtin_trap();
        if (FormatCalcul::formater(valeur).isEmpty())
            __builtin_trap();
    } catch (const ErreurCalcul& erreur) {
        if (erreur.message.isEmpty())
            __builtin_trap();
    }
    FormatCalcul::texteParle(ligne);
    return 0;
}

/*
 * Keeps the calculator's mode and angle unit as two text entries, written with texteMode and
 * texteAngle and read back by comparison with the same functions, so both directions agree. Each
 * reader recognises one text and treats anything else as the default.
 */
#include "calculator/ReglagesCalculatrice.h"

#include "platform/Dossiers.h"

#include <QSettings>

namespace {
const QString kCleMode = QStringLiteral("calculatrice.mode");
const QString kCleAngle = QStringLiteral("calculatrice.angle");

void ecrire(const QString& cle, const QString& valeur) {
    auto reglages = Dossiers::reglages();
    reglages->setValue(cle, valeur);
    // Writes the change out at once; QSettings would otherwise do it later, and a crash in between
    // could lose it.
    reglages->sync();
}
} // namespace

namespace ReglagesCalculatrice {

ModeCalcul lireMode() {
    return Dossiers::reglages()->value(kCleMode).toString() == texteMode(ModeCalcul::scientifique)
               ? ModeCalcul::scientifique
               : ModeCalcul::classique;
}

UniteAngle lireAngle() {
    return Dossiers::reglages()->value(kCleAngle).toString() == texteAngle(UniteAngle::radians) ? UniteAngle::radians
                                                                                                : UniteAngle::degres;
}

void enregistrerMode(ModeCalcul mode) {
    ecrire(kCleMode, texteMode(mode));
}

void enregistrerAngle(UniteAngle angle) {
    ecrire(kCleAngle, texteAngle(angle));
}

} // namespace ReglagesCalculatrice

void effacerReglagesCalculatrice() {
    auto reglages = Dossiers::reglages();
    reglages->remove(kCleMode);
    reglages->remove(kCleAngle);
    reglages->sync();
}

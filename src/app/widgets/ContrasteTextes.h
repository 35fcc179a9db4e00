#pragma once

#include <QColor>
#include <QList>

class QPalette;

// Contrast of a text against what it is drawn on, measured as the accessibility guidelines do
// (relative luminance). Partially sighted users need every text at 4.5:1 at least, which the
// desktop's palettes miss in places: the half-transparent grey of help lines and field hints,
// white on the selection's light blue.
namespace ContrasteTextes {

inline constexpr double kRapportMin = 4.5;

// Relative luminance of a colour's red, green and blue: 0 for black, 1 for white.
double luminance(const QColor& couleur);
// From 1 (none) to 21 (black on white); a translucent `premierPlan` is taken as drawn over `fond`.
double rapport(const QColor& premierPlan, const QColor& fond);
// `couleur` itself when it reads at kRapportMin on every background; otherwise, opaque, with the
// same hue and saturation, made darker (on light backgrounds) or lighter (on dark ones) just as
// far as needed.
QColor lisibleSur(const QColor& couleur, const QList<QColor>& fonds);
// Every text colour of the active and inactive groups brought to kRapportMin on what it is drawn
// on; for the selection, its background is darkened under its text, so the selected row keeps
// the palette's text colour. Disabled texts are left as they are: they are meant to look
// unavailable, and the screen reader says so.
void renforcer(QPalette& palette);

} // namespace ContrasteTextes

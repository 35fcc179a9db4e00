/*
 * Measures how well a colour reads on a background and shifts its lightness until it reads well
 * enough. rapport() compares the luminance of the two colours, lisible() requires kRapportMin on
 * each background given, and lisibleSur() searches for a colour that passes. renforcer() applies
 * that search to a palette in place, one colour group at a time.
 */
#include "app/widgets/ContrasteTextes.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ContrasteTextes {
namespace {
// Undoes the sRGB curve of a component between 0 and 1, since luminance adds up amounts of light:
// 0.5 gives about 0.214.
double lineaire(float composante) {
    return composante <= 0.03928f ? composante / 12.92 : std::pow((composante + 0.055) / 1.055, 2.4);
}

// Blends by the alpha of `couleur` and returns an opaque colour: black at half alpha over white
// gives a 0.5 grey.
QColor poseSur(const QColor& couleur, const QColor& fond) {
    const float a = couleur.alphaF();
    return QColor::fromRgbF(couleur.redF() * a + fond.redF() * (1 - a), couleur.greenF() * a + fond.greenF() * (1 - a),
                            couleur.blueF() * a + fond.blueF() * (1 - a));
}

bool lisible(const QColor& couleur, const QList<QColor>& fonds) {
    return std::all_of(fonds.begin(), fonds.end(),
                       [&](const QColor& fond) { return rapport(couleur, fond) >= kRapportMin; });
}
} // namespace

double luminance(const QColor& couleur) {
    return 0.2126 * lineaire(couleur.redF()) + 0.7152 * lineaire(couleur.greenF()) + 0.0722 * lineaire(couleur.blueF());
}

double rapport(const QColor& premierPlan, const QColor& fond) {
    const double a = luminance(poseSur(premierPlan, fond));
    const double b = luminance(fond);
    // The lighter colour goes on top, so the ratio is at least 1. The 0.05 avoids a division by
    // zero on black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Half-transparent black on white, for example, is a grey of luminance 0.214 and ratio 1.05 /
// 0.264, about 4.0. That is under 4.5, so it is darkened until its luminance is about 0.183.
QColor lisibleSur(const QColor& couleur, const QList<QColor>& fonds) {
    if (fonds.isEmpty() || lisible(couleur, fonds))
        return couleur;
    // A translucent colour looks like itself over the first background: that is the one kept.
    const QColor depart = poseSur(couleur, fonds.first());
    double clarteFonds = 0;
    for (const QColor& fond : fonds)
        clarteFonds += luminance(fond);
    // Moves away from the mean luminance of the backgrounds, and darkens when equal. The division
    // is sound because an empty list returned earlier.
    const bool assombrir = luminance(depart) <= clarteFonds / fonds.size();
    // A grey has no hue: hslHueF() gives -1, which fromHslF() accepts, so it stays grey at each
    // step.
    const float teinte = depart.hslHueF();
    const float saturation = depart.hslSaturationF();
    float clarte = depart.lightnessF();
    QColor essai = depart;
    // One step of the 256 shades at a time: the nearest colour that reads, or black or white.
    while (!lisible(essai, fonds) && (assombrir ? clarte > 0 : clarte < 1)) {
        // The clamp lands exactly on 0 or 1, which is what ends the loop when no shade passes.
        clarte = std::clamp(clarte + (assombrir ? -1.f : 1.f) / 255.f, 0.f, 1.f);
        essai = QColor::fromHslF(teinte, saturation, clarte);
    }
    return essai;
}

void renforcer(QPalette& palette) {
    struct Texte {
        QPalette::ColorRole role;
        QList<QPalette::ColorRole> fonds;
    };
    // A help line is a label on the window with the hint colour; a field's hint is on its base.
    static const QList<Texte> kTextes = {
        {QPalette::WindowText, {QPalette::Window}},
        {QPalette::Text, {QPalette::Base}},
        {QPalette::ButtonText, {QPalette::Button}},
        {QPalette::PlaceholderText, {QPalette::Window, QPalette::Base}},
        {QPalette::ToolTipText, {QPalette::ToolTipBase}},
        {QPalette::Link, {QPalette::Window, QPalette::Base}},
        {QPalette::LinkVisited, {QPalette::Window, QPalette::Base}},
    };
    for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive}) {
        // None of the roles used as backgrounds here is itself changed, so the order of the
        // entries does not matter.
        for (const Texte& texte : kTextes) {
            QList<QColor> fonds;
            for (const QPalette::ColorRole fond : texte.fonds)
                fonds << palette.color(groupe, fond);
            palette.setColor(groupe, texte.role, lisibleSur(palette.color(groupe, texte.role), fonds));
        }
        // Here the roles are swapped: the selection's background is the colour adjusted and its
        // text is the fixed one. This works because the ratio of two opaque colours is the same
        // either way round.
        palette.setColor(
            groupe, QPalette::Highlight,
            lisibleSur(palette.color(groupe, QPalette::Highlight), {palette.color(groupe, QPalette::HighlightedText)}));
    }
}

} // namespace ContrasteTextes

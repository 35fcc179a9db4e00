#include "documents/ReconnaissanceTexte.h"

#include <algorithm>
#include <cmath>

namespace ReconnaissanceTexte {

namespace {

bool estVide(const QString& texte) {
    for (QChar c : texte)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

} // namespace

QString mettreEnPage(QList<Ligne> lignes) {
    lignes.removeIf([](const Ligne& l) { return estVide(l.texte); });
    std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) {
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });

    // Rows: a line belongs to the last row when it lies within half a height of that row's
    // first line (never its last one, so a slanted run of lines does not merge into one row).
    QList<QList<Ligne>> rangees;
    for (const Ligne& ligne : lignes) {
        if (!rangees.isEmpty()) {
            const Ligne& premiere = rangees.last().first();
            if (std::abs(ligne.y - premiere.y) < 0.5 * std::max(ligne.hauteur, premiere.hauteur)) {
                rangees.last().append(ligne);
                continue;
            }
        }
        rangees.append({ligne});
    }

    QStringList sortie;
    double basPrecedent = 0;
    for (qsizetype i = 0; i < rangees.size(); ++i) {
        QList<Ligne>& rangee = rangees[i];
        std::stable_sort(rangee.begin(), rangee.end(), [](const Ligne& a, const Ligne& b) { return a.x < b.x; });
        double haut = rangee.first().y;
        double plusHaute = 0;
        double bas = rangee.first().y + rangee.first().hauteur;
        QStringList textes;
        for (const Ligne& l : rangee) {
            haut = std::min(haut, l.y);
            plusHaute = std::max(plusHaute, l.hauteur);
            bas = std::max(bas, l.y + l.hauteur);
            textes.append(l.texte);
        }
        if (i > 0 && haut - basPrecedent > 1.2 * plusHaute)
            sortie.append(QString());
        sortie.append(textes.join(u' '));
        basPrecedent = bas;
    }
    return sortie.join(u'\n');
}

} // namespace ReconnaissanceTexte

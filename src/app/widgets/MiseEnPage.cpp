/*
 * Builds the shared column layout and enlarges title labels from their own current font, so
 * styling the same label twice enlarges it twice.
 */
#include "app/widgets/MiseEnPage.h"

#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout* colonneOutil(QWidget* hote, int espacement) {
    auto* colonne = new QVBoxLayout(hote);
    colonne->setContentsMargins(16, 16, 16, 16);
    colonne->setSpacing(espacement);
    return colonne;
}

void mettreEnTitre(QLabel* titre, qreal agrandissement) {
    QFont police = titre->font();
    police.setBold(true);
    police.setPointSizeF(police.pointSizeF() + agrandissement);
    titre->setFont(police);
}

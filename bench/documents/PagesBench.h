#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStringList>

// About 45 lines of 11 pt French a page, as an A4 letter or report would hold.
inline QStringList lignesFrancaises(int page, int nombre = 45) {
    static const QStringList phrases = {
        QStringLiteral("Le comité se réunira jeudi prochain à la mairie pour examiner"),
        QStringLiteral("les demandes de subvention déposées par les associations du quartier."),
        QStringLiteral("Chaque dossier doit comporter un budget détaillé et une lettre signée"),
        QStringLiteral("par le président ; les pièces manquantes seront réclamées par courrier."),
        QStringLiteral("Nous vous remercions de votre confiance et restons à votre disposition."),
    };
    QStringList lignes;
    for (int i = 0; i < nombre; ++i)
        lignes.append(phrases[(i + page) % phrases.size()]);
    return lignes;
}

// Draws the lines on an A4 surface of `largeur` units, `parPouce` units an inch.
inline void dessinerPage(QPainter& peintre, const QStringList& lignes, double parPouce) {
    QFont police(QStringLiteral("DejaVu Serif"));
    police.setPixelSize(int(11.0 / 72.0 * parPouce));
    peintre.setFont(police);
    peintre.setPen(Qt::black);
    const double interligne = 15.5 / 72.0 * parPouce;
    for (int i = 0; i < lignes.size(); ++i)
        peintre.drawText(QPointF(parPouce * 0.9, parPouce * 1.0 + i * interligne), lignes[i]);
}

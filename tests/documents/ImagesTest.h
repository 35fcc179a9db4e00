#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <functional>

// Pictures of text drawn for the recognition tests: black lines of a plain font on white.
inline QImage imageTexte(const QStringList& lignes, int pixels = 48, QSize taille = QSize(1800, 500)) {
    QImage image(taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter peintre(&image);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPixelSize(pixels);
    peintre.setFont(police);
    peintre.setPen(Qt::black);
    for (int i = 0; i < lignes.size(); ++i)
        peintre.drawText(pixels, pixels * 2 + i * pixels * 3 / 2, lignes[i]);
    return image;
}

// One page of a generated PDF: its own text, or a scan (a picture of text, no text of its own).
struct PageTest {
    QString texte;
    QImage scan;
};

// An A4 PDF at 300 dots per inch, one page per entry.
inline void ecrirePdf(const QString& chemin, const QList<PageTest>& pages) {
    QPdfWriter ecrivain(chemin);
    ecrivain.setPageSize(QPageSize(QPageSize::A4));
    ecrivain.setResolution(300);
    QPainter peintre(&ecrivain);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPointSize(11);
    peintre.setFont(police);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            ecrivain.newPage();
        if (!pages[i].scan.isNull())
            peintre.drawImage(QRect(QPoint(0, 0), pages[i].scan.size()), pages[i].scan);
        if (!pages[i].texte.isEmpty())
            peintre.drawText(QRect(150, 150, 2100, 3000), Qt::TextWordWrap, pages[i].texte);
    }
}

/*
 * Builds a whole XMLTV document in memory with nothing random: the same settings give the same
 * bytes. generer() writes the header, then the channels from canaux(), then emission() for each
 * channel and programme index. Both parts take the channel id from identifiant(), which ties a
 * programme to its channel. Times are computed in UTC from `debut`, and date() turns them into
 * local time with an offset only when they are written.
 */
#pragma once

// Realistic XMLTV listings for tests and benchmarks: accented French names and texts, several
// display names per channel, credits, categories, icons, dates in +0100 and +0200. Header only,
// so the benchmarks use the very same generator without the test library.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

struct GenerateurXMLTV {
    // Channels: name and identifier. By default the 25 TNT channels, then invented ones.
    int nombreChaines = 25;
    int emissionsParChaine = 40;
    // First programme (local wall time of its zone) and zone written in the file.
    QDateTime debut = QDateTime(QDate(2026, 3, 28), QTime(5, 0), Qt::UTC);
    // The defaults cover 30 hours per channel (40 × 45 minutes), from 28 March 05:00 to 29 March
    // 11:00 UTC, so the listing holds both offsets.
    int minutesParEmission = 45;

    static QString nomChaine(int i) {
        static const QStringList tnt = {"TF1",      "France 2", "France 3",  "France 4",
                                        "France 5", "M6",       "Arte",      "LCP",
                                        "W9",       "TMC",      "TFX",       "Gulli",
                                        "BFMTV",    "CNews",    "LCI",       "franceinfo",
                                        "CStar",    "T18",      "Novo19",    "TF1 Séries Films",
                                        "L'Équipe", "6ter",     "RMC Story", "RMC Découverte",
                                        "RMC Life"};
        if (i < tnt.size())
            return tnt.at(i);
        static const QStringList themes = {"Ciné",    "Séries",   "Découverte", "Musique", "Sport",
                                           "Cuisine", "Jeunesse", "Histoire",   "Voyage",  "Nature"};
        // The index keeps invented names distinct once the themes repeat: 25 gives "Cuisine Télé
        // 25" and 35 gives "Cuisine Télé 35".
        return themes.at(i % themes.size()) + QStringLiteral(" Télé ") + QString::number(i);
    }
    // ASCII letters and digits of the name, then ".fr" ("TF1SeriesFilms.fr").
    static QString identifiant(int i) {
        QString base;
        // Form D splits É into E and a combining accent, which the 0x80 test drops; "L'Équipe"
        // gives "LEquipe.fr". The result needs no XML escaping.
        for (QChar c : nomChaine(i).normalized(QString::NormalizationForm_D))
            if (c.unicode() < 0x80 && c.isLetterOrNumber())
                base.append(c);
        return base + QStringLiteral(".fr");
    }

    // "+0100" in winter, "+0200" from the last Sunday of March (good enough for listings).
    static QByteArray date(const QDateTime& utc) {
        // The UTC day alone decides, between fixed bounds: 29 March is in, 25 October is out.
        const bool ete = utc.date() >= QDate(utc.date().year(), 3, 29) && utc.date() < QDate(utc.date().year(), 10, 25);
        const int decalage = ete ? 2 : 1;
        // The clock is shifted by the same offset that is written after it: 28 March 2026 23:45
        // UTC gives "20260329004500 +0100", and 45 minutes later "20260329023000 +0200".
        return utc.addSecs(decalage * 3600).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
               (ete ? " +0200" : " +0100");
    }

    QByteArray canaux() const {
        QByteArray xml;
        for (int c = 0; c < nombreChaines; ++c) {
            const QByteArray id = identifiant(c).toUtf8();
            xml += "  <channel id=\"" + id + "\">\n    <display-name>" + nomChaine(c).toHtmlEscaped().toUtf8() +
                   "</display-name>\n    <display-name>" + nomChaine(c).toHtmlEscaped().toUtf8() +
                   " HD</display-name>\n    <icon src=\"https://example.invalid/logos/" + id +
                   ".png\" />\n  </channel>\n";
        }
        return xml;
    }

    QByteArray emission(int c, int e) const {
        static const char* const titres[] = {"Le Journal",
                                             "Météo",
                                             "Des chiffres et des lettres",
                                             "Les Experts : Miami",
                                             "Questions pour un champion",
                                             "Cinéma : L'Été meurtrier",
                                             "Documentaire : Les Pyrénées",
                                             "Série : Plus belle la vie"};
        static const char* const phrases[] = {
            "Une équipe d'enquêteurs se penche sur une affaire délicate à Marseille.",
            "Le présentateur reçoit des invités de marque pour évoquer l'actualité de la semaine.",
            "À la découverte des paysages époustouflants du Québec, entre forêts et lacs gelés.",
            "Les candidats s'affrontent dans une série d'épreuves où la mémoire et la rapidité comptent.",
            "Un film émouvant, récompensé à Cannes, sur une famille recomposée."};
        // Widened to qint64 so that a large `e` does not overflow int. Each stop equals the next
        // start, so a channel has no gaps: by default `e` = 1 runs from 05:45 to 06:30 UTC.
        const QDateTime debutEmission = debut.addSecs(qint64(e) * minutesParEmission * 60);
        const QDateTime finEmission = debutEmission.addSecs(minutesParEmission * 60);
        const QByteArray id = identifiant(c).toUtf8();
        // Picks the texts in a repeatable way: c = 1, e = 2 gives 217377, hence title 1 ("Météo",
        // modulo 8) and phrases 2, 3 and 4 (from modulo 5).
        const uint32_t graine = uint32_t(c * 7919 + e * 104729);
        QByteArray xml = "  <programme start=\"" + date(debutEmission) + "\" stop=\"" + date(finEmission) +
                         "\" channel=\"" + id + "\">\n    <title lang=\"fr\">" + QByteArray(titres[graine % 8]) +
                         "</title>\n";
        // Done while `xml` holds only the opening tag and the title, so it touches just "L'Été
        // meurtrier"; the phrases are escaped separately below.
        xml.replace("L'", "L&apos;");
        xml += "    <sub-title lang=\"fr\">Épisode " + QByteArray::number(e + 1) + "</sub-title>\n";
        xml += "    <desc lang=\"fr\">";
        for (int p = 0; p < 3; ++p)
            xml += QByteArray(phrases[(graine + p) % 5]).replace('\'', "&apos;") + (p < 2 ? " " : "");
        // The icon name comes from the seed as well, multiplied in 64 bits so that the product
        // cannot wrap: seed 0 gives "05bd1e995.jpg".
        xml += "</desc>\n    <credits>\n"
               "      <actor role=\"Hélène\">Émilie Dequenne</actor>\n    </credits>\n"
               "    <category lang=\"fr\">Série policière</category>\n"
               "    <icon src=\"https://example.invalid/images/" +
               QByteArray::number(quint64(graine) * 2654435761u, 36) + QByteArray::number(graine ^ 0x5bd1e995u, 16) +
               ".jpg\" />\n"
               "  </programme>\n";
        return xml;
    }

    QByteArray generer() const {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                         "<tv source-info-name=\"Générateur\" generator-info-name=\"corvelune\">\n";
        xml += canaux();
        for (int c = 0; c < nombreChaines; ++c)
            for (int e = 0; e < emissionsParChaine; ++e)
                xml += emission(c, e);
        xml += "</tv>\n";
        return xml;
    }
};

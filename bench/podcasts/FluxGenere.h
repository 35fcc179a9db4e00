/*
 * Builds an RSS document in memory whose bytes depend on nothing but the item index, so each run
 * of a benchmark reads the same input. One HTML note is prepared first and shared by all the
 * items, while the title, guid, date, duration and media address vary with the index. The media
 * addresses end in ep0.mp3 to ep1999.mp3, and the window benchmark builds its saved positions and
 * finished marks on that same pattern, so the two must change together.
 */
#pragma once

// A generated feed of 2,000 items shaped like real ones (itunes tags, CDATA HTML notes of 3 to
// 4 KB, every date form the reader knows), about 8 MB: the podcast benchmarks' common input.

#include <QByteArray>

#include <cstdio>

namespace FluxGenere {

// Each item falls one day after the previous one, in months cut to 28 days so that every day
// number is valid; 336 items (12 times 28) make a year. Item 1999 gives
// "2015-12-12T10:19:00+02:00". The newest items therefore come last in the feed, and keeping the
// 300 newest means reordering it.
inline QByteArray date(int i) {
    static const char* jours[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int jour = 1 + i % 28;
    const int m = (i / 28) % 12;
    const int annee = 2010 + i / 336;
    char texte[64];
    switch (i % 4) {
    case 0:
        std::snprintf(texte, sizeof texte, "%s, %02d %s %d 10:%02d:00 +0100", jours[i % 7], jour, mois[m], annee,
                      i % 60);
        break;
    case 1:
        std::snprintf(texte, sizeof texte, "%s, %02d %s %d 10:%02d:00 GMT", jours[i % 7], jour, mois[m], annee, i % 60);
        break;
    case 2:
        std::snprintf(texte, sizeof texte, "%s, %d %s %d 10:%02d:00 PDT", jours[i % 7], jour, mois[m], annee, i % 60);
        break;
    // m indexes mois from 0, while the numeric form counts months from 1.
    default:
        std::snprintf(texte, sizeof texte, "%d-%02d-%02dT10:%02d:00+02:00", annee, m + 1, jour, i % 60);
        break;
    }
    // The conversion to QByteArray copies the text, so nothing points to the local buffer after
    // the return.
    return texte;
}

inline QByteArray fluxGenere() {
    QByteArray note;
    // Whole paragraphs of 163 bytes are added until the size reaches 3300, so the note ends
    // slightly above it, at 21 copies.
    while (note.size() < 3300)
        note += "<p>Dans cet &eacute;pisode, nous parlons de <b>radio</b> et de <a href=\"https://exemple.org/x\">"
                "podcasts</a> accessibles.<br/>Invit&eacute;s : Anne &amp; Paul.</p>\n";
    QByteArray flux = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                      "xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel><title>Banc</title>\n";
    for (int i = 0; i < 2000; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The summary's 400-byte cut lands inside a link tag; CDATA keeps the XML well formed all
        // the same, and the note is plain ASCII, so no character is split.
        flux += "<item><title><![CDATA[Épisode " + n +
                " : l'émission]]></title>"
                "<itunes:title>Épisode " +
                n + "</itunes:title><guid isPermaLink=\"false\">id-" + n +
                "</guid>"
                "<pubDate>" +
                date(i) + "</pubDate><itunes:duration>" + QByteArray::number(600 + i) +
                "</itunes:duration><itunes:explicit>false</itunes:explicit>"
                "<description><![CDATA[" +
                note +
                "]]></description>"
                "<itunes:summary><![CDATA[" +
                note.left(400) +
                "]]></itunes:summary>"
                "<enclosure url=\"https://media.exemple.org/ep" +
                n +
                ".mp3\" length=\"12345678\" "
                "type=\"audio/mpeg\"/></item>\n";
    }
    return flux + "</channel></rss>\n";
}

} // namespace FluxGenere

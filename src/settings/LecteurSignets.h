#pragma once

#include "settings/Site.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>

#include <optional>

// Readers of browser bookmark files. Both keep every bookmark whose address passes
// normaliserAdresse, in the order met, with the normalised address; an empty name becomes the
// address. They never fail on hostile input: a file that is not what they read, too large or
// nested deeper than kProfondeurMax gives nothing (a Chromium file only loses that branch). A
// binary property list whose shared references would expand past kOctetsDeveloppesMax of
// text and data is refused before the library expands it.
//
//     if (auto sites = LecteurSignets::lireChromium(octets)) ...   // Bookmarks (JSON)
//     if (auto sites = LecteurSignets::lirePlist(octets)) ...      // Bookmarks.plist (XML or binary)
namespace LecteurSignets {
constexpr qint64 kTailleMax = 64 * 1024 * 1024;
constexpr int kProfondeurMax = 256;
constexpr quint64 kOctetsDeveloppesMax = 2 * quint64(kTailleMax);

// A Chromium-family "Bookmarks" file (or any JSON whose objects carry "url" and "name").
std::optional<QList<Site>> lireChromium(const QByteArray& donnees);
// A Safari-style property list, XML or binary.
std::optional<QList<Site>> lirePlist(const QByteArray& donnees);

// Walks one decoded JSON value: an object with a text "url" adds a site, then every other
// member is walked; arrays are walked in order. A branch nested deeper than kProfondeurMax is
// skipped; the rest of the file is still read.
void lireFavorisChromium(const QJsonValue& valeur, QList<Site>& sites, int profondeur = 0);
} // namespace LecteurSignets

#pragma once

#include "settings/ContexteSites.h"
#include "settings/Site.h"

#include <QList>
#include <QString>

// Bookmark import into "Mes sites": the bookmark files of the Chromium-family browsers found in
// the user's configuration folder, or any file the user picks (a ".plist" is read as a property
// list, anything else as JSON). Addresses already in "Mes sites" and repeats inside the file are
// dropped; the rest is appended in the order met and saved once.
namespace ImportSignets {
struct SourceSignets {
    enum class Genre { Chromium, Safari };
    QString nom; // shown to the user and used in the messages
    QString chemin;
    Genre genre = Genre::Chromium;
};

// The known bookmark files that exist, in a fixed order (each browser's default profile, then
// its numbered profiles).
QList<SourceSignets> sourcesFavoris();

// The whole flow: choice of the source, reading, de-duplication, save, report.
void importBookmarks(const ContexteSites& contexte);
// From reading the chosen source on (the flow after the choice).
void importerSource(const ContexteSites& contexte, const SourceSignets& source);
} // namespace ImportSignets

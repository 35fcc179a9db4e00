#pragma once

#include "downloader/ArchiveOutils.h"

// The tools' archives (libarchive), as the module "archives" hands them to the program.
struct FonctionsArchivesOutils {
    // Its own size as the module was built: the program refuses a table of another shape.
    quint32 taille;
    decltype(&::decompresserArchive) decompresserArchive;
    decltype(&::decompresserMemoire) decompresserMemoire;
    decltype(&::extraireOutils) extraireOutils;
};

#pragma once

#include "downloader/ArchiveOutils.h"

// The tools' archives (libarchive), as the module "archives" hands them to the program.
struct FonctionsArchivesOutils {
    decltype(&::decompresserArchive) decompresserArchive;
    decltype(&::decompresserMemoire) decompresserMemoire;
    decltype(&::extraireOutils) extraireOutils;
};

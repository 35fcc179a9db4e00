#pragma once

#include "updater/DeballageArchive.h"

// The unpacking of update archives (libarchive), as the module "deballage" hands it to the program.
struct FonctionsDeballage {
    // Its own size as the module was built: the program refuses a table of another shape.
    quint32 taille;
    decltype(&DeballageArchive::verifierEntree) verifierEntree;
    decltype(&DeballageArchive::deballer) deballer;
};

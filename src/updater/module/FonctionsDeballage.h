#pragma once

#include "updater/DeballageArchive.h"

// The unpacking of update archives (libarchive), as the module "deballage" hands it to the program.
struct FonctionsDeballage {
    decltype(&DeballageArchive::verifierEntree) verifierEntree;
    decltype(&DeballageArchive::deballer) deballer;
};

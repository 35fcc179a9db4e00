#pragma once

#include "documents/LecteurOffice.h"

// The reading of Word and OpenDocument files (libarchive, libxml2), as the module "bureautique"
// hands it to the program.
struct FonctionsBureautique {
    decltype(&::lireOfficeFichier) lireOfficeFichier;
    decltype(&::lireOfficeMemoire) lireOfficeMemoire;
};

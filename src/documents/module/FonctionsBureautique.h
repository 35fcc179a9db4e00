#pragma once

#include "documents/LecteurOffice.h"

// The reading of Word and OpenDocument files (libarchive, libxml2), as the module "bureautique"
// hands it to the program.
struct FonctionsBureautique {
    // Its own size as the module was built: the program refuses a table of another shape.
    quint32 taille;
    decltype(&::lireOfficeFichier) lireOfficeFichier;
    decltype(&::lireOfficeMemoire) lireOfficeMemoire;
};

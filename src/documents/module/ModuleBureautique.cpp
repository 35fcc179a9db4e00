// The office files' module, opened by the first Word or OpenDocument file read.
#include "documents/module/FonctionsBureautique.h"

extern "C" Q_DECL_EXPORT const FonctionsBureautique* corvelune_fonctions_bureautique() {
    static const FonctionsBureautique fonctions{sizeof(FonctionsBureautique), lireOfficeFichier, lireOfficeMemoire};
    return &fonctions;
}

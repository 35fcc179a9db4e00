// The update archives' unpacking module, opened when an update is installed.
#include "updater/module/FonctionsDeballage.h"

extern "C" Q_DECL_EXPORT const FonctionsDeballage* corvelune_fonctions_deballage() {
    static const FonctionsDeballage fonctions{sizeof(FonctionsDeballage), DeballageArchive::verifierEntree,
                                              DeballageArchive::deballer};
    return &fonctions;
}

// The tools' archives module, opened when the downloader installs or updates its tools.
#include "downloader/module/FonctionsArchivesOutils.h"

extern "C" Q_DECL_EXPORT const FonctionsArchivesOutils* corvelune_fonctions_archives() {
    static const FonctionsArchivesOutils fonctions{sizeof(FonctionsArchivesOutils), decompresserArchive,
                                                   decompresserMemoire, extraireOutils};
    return &fonctions;
}

// Any entry name and kind: the check never crashes, and a path it lets through stays under
// "corvelune/" with no empty, "." or ".." part. It writes nothing.
#include "updater/DeballageArchive.h"

#include <QStringList>

#include <archive_entry.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille < 1)
        return 0;
    static const unsigned types[] = {AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFCHR, AE_IFBLK, AE_IFIFO, AE_IFSOCK, 0};
    DeballageArchive::Entree entree;
    entree.type = types[donnees[0] % 8];
    entree.lienDur = donnees[0] & 0x10;
    entree.lienSymbolique = donnees[0] & 0x20;
    entree.chemin = QByteArray(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1));
    const auto chemin = DeballageArchive::verifierEntree(entree);
    if (!chemin)
        return 0;
    if ((entree.type != AE_IFREG && entree.type != AE_IFDIR) || entree.lienDur || entree.lienSymbolique)
        __builtin_trap();
    const QStringList parties = chemin->split(QLatin1Char('/'));
    if (parties.first() != QLatin1String("corvelune"))
        __builtin_trap();
    for (const QString& partie : parties)
        if (partie.isEmpty() || partie == QLatin1String(".") || partie == QLatin1String(".."))
            __builtin_trap();
    return 0;
}

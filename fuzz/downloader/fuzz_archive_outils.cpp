// Any bytes as a tools archive: unpacking never crashes and never writes outside its folder, and
// whatever it writes is a plain file or folder.
#include "downloader/ArchiveOutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    static QTemporaryDir racine;
    const QString dedans = racine.path() + QStringLiteral("/dedans");
    QDir(dedans).removeRecursively();
    LimitesArchive limites;
    limites.entreesMax = 200;
    limites.octetsMax = 8 << 20;
    decompresserMemoire(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)), dedans, limites);
    if (QDir(racine.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() > 1)
        __builtin_trap();
    QDirIterator parcours(dedans, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (parcours.hasNext()) {
        const QFileInfo info(parcours.next());
        if (info.isSymLink() || !(info.isFile() || info.isDir()))
            __builtin_trap();
    }
    return 0;
}

/*
 * Copies a zip archive to disk entry by entry through two libarchive handles, one reading and one
 * writing. Each header goes through verifierEntree() before its path is placed under the
 * destination, and only then is its content copied block by block. The counts of entries and bytes
 * run over the whole archive, and the first refusal ends the work without undoing what is already
 * written. The handles are freed on every return.
 */
#include "updater/DeballageArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace DeballageArchive {

namespace {
using Lecture = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Ecriture = std::unique_ptr<archive, decltype(&archive_write_free)>;

constexpr char kDossierRacine[] = "corvelune";
} // namespace

// Judges the entry by its name and kind alone, without looking at the disk. "corvelune/bin/" as a
// folder gives "corvelune/bin"; "corvelune//bin" splits into "corvelune", "" and "bin", and its
// empty part refuses it. Only one closing slash is dropped, so "corvelune//" is refused too.
std::optional<QString> verifierEntree(const Entree& entree) {
    if ((entree.type != AE_IFREG && entree.type != AE_IFDIR) || entree.lienDur || entree.lienSymbolique)
        return std::nullopt;
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString chemin = decodeur.decode(entree.chemin);
    if (decodeur.hasError() || chemin.isEmpty() || chemin.startsWith(QLatin1Char('/')) || chemin.contains(QChar(0)))
        return std::nullopt;
    // A folder may be written with its closing slash; nowhere else is a part empty.
    if (entree.type == AE_IFDIR && chemin.endsWith(QLatin1Char('/')))
        chemin.chop(1);
    const QStringList parties = chemin.split(QLatin1Char('/'));
    if (parties.first() != QLatin1String(kDossierRacine))
        return std::nullopt;
    for (const QString& partie : parties)
        if (partie.isEmpty() || partie == QLatin1String(".") || partie == QLatin1String(".."))
            return std::nullopt;
    // The top name alone can only be the folder: a file called "corvelune" would take its place.
    if (parties.size() == 1 && entree.type != AE_IFDIR)
        return std::nullopt;
    return chemin;
}

Resultat deballer(const QString& archive, const QString& destination, const Limites& limites, int* erreur) {
    // Through its real path, so that the symlink check below only ever sees our own folders.
    const QString racine = QFileInfo(destination).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so the destination must be made
    // beforehand.
    if (racine.isEmpty() || !QFileInfo(racine).isDir())
        return Resultat::Impossible;

    Lecture lecture(archive_read_new(), &archive_read_free);
    Ecriture ecriture(archive_write_disk_new(), &archive_write_free);
    if (!lecture || !ecriture)
        return Resultat::Impossible;
    archive_read_support_format_zip(lecture.get());
    // Entry names are checked above (relative, no "..", one top folder) before the folder is put
    // in front of them; libarchive then also refuses ".." and any path through a symlink.
    // A write the system refused is told with its reason; libarchive's own refusals carry none.
    const auto ecritureRefusee = [&] {
        const int numero = archive_errno(ecriture.get());
        if (numero <= 0)
            return Resultat::Refusee;
        if (erreur)
            *erreur = numero;
        return Resultat::Ecriture;
    };
    // ARCHIVE_EXTRACT_PERM applies the modes set below exactly, whatever the umask of the process.
    archive_write_disk_set_options(ecriture.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                       ARCHIVE_EXTRACT_PERM);
    if (archive_read_open_filename(lecture.get(), QFile::encodeName(archive).constData(), 64 * 1024) != ARCHIVE_OK)
        return Resultat::Refusee;

    int entrees = 0;
    qint64 ecrits = 0;
    archive_entry* entree = nullptr;
    for (;;) {
        const int etat = archive_read_next_header(lecture.get(), &entree);
        if (etat == ARCHIVE_EOF)
            break;
        // A mere warning on a header refuses the archive as well. Folders count as entries: with a
        // limit of 20000, the 20001st header is refused.
        if (etat != ARCHIVE_OK || ++entrees > limites.entreesMax)
            return Resultat::Refusee;
        // A name libarchive cannot give becomes an empty one, which verifierEntree() refuses.
        const char* nom = archive_entry_pathname(entree);
        const auto chemin =
            verifierEntree(Entree{QByteArray(nom ? nom : ""), unsigned(archive_entry_filetype(entree)),
                                  archive_entry_hardlink(entree) != nullptr, archive_entry_symlink(entree) != nullptr});
        if (!chemin)
            return Resultat::Refusee;
        const bool dossier = archive_entry_filetype(entree) == AE_IFDIR;
        // One execute bit, whoever it is for, is enough: 0700 becomes 0755 and 0640 becomes 0644.
        // Any other bit of the archive's mode, such as setuid, is dropped.
        const bool executable = (archive_entry_perm(entree) & 0111) != 0;
        archive_entry_set_pathname(entree, QFile::encodeName(racine + QLatin1Char('/') + *chemin).constData());
        archive_entry_set_perm(entree, dossier || executable ? 0755 : 0644);
        archive_entry_set_uid(entree, 0);
        archive_entry_set_gid(entree, 0);
        // libarchive's codes go down as they get worse, so this lets a warning through and stops
        // at a failure.
        if (archive_write_header(ecriture.get(), entree) < ARCHIVE_WARN)
            return ecritureRefusee();
        if (!dossier) {
            const void* bloc = nullptr;
            size_t taille = 0;
            la_int64_t position = 0;
            for (;;) {
                const int lu = archive_read_data_block(lecture.get(), &bloc, &taille, &position);
                if (lu == ARCHIVE_EOF)
                    break;
                if (lu != ARCHIVE_OK)
                    return Resultat::Refusee;
                // Added up before the write, so the block that would cross the limit never reaches
                // the disk.
                ecrits += qint64(taille);
                if (ecrits > limites.octetsMax)
                    return Resultat::Refusee;
                if (archive_write_data_block(ecriture.get(), bloc, taille, position) != ARCHIVE_OK)
                    return ecritureRefusee();
            }
        }
        if (archive_write_finish_entry(ecriture.get()) < ARCHIVE_WARN)
            return ecritureRefusee();
    }
    // Closing still has work to do, such as the final modes of folders, so its failure counts like
    // that of a write.
    return archive_write_close(ecriture.get()) >= ARCHIVE_WARN ? Resultat::Deballee : ecritureRefusee();
}

} // namespace DeballageArchive

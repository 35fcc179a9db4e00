#include "downloader/ArchiveOutils.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "platform/FichierProvisoire.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace {
constexpr size_t kBloc = 256 * 1024;

using Lecteur = std::unique_ptr<archive, int (*)(archive*)>;

Lecteur nouveauLecteur() {
    Lecteur lecteur(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(lecteur.get());
    archive_read_support_format_zip(lecteur.get());
    archive_read_support_format_tar(lecteur.get());
    archive_read_support_format_gnutar(lecteur.get());
    return lecteur;
}

// The entry's path made of plain names only ("bin/ffmpeg"), or nothing for an absolute path, an
// empty one or one that climbs with "..".
std::optional<QString> cheminSur(archive_entry* entree) {
    const char* brut = archive_entry_pathname(entree);
    if (!brut || !*brut || *brut == '/')
        return std::nullopt;
    QStringList parties;
    for (const QString& partie : QString::fromUtf8(brut).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (partie == QStringLiteral(".."))
            return std::nullopt;
        if (partie != QStringLiteral("."))
            parties << partie;
    }
    if (parties.isEmpty())
        return std::nullopt;
    return parties.join(QLatin1Char('/'));
}

// Walks the archive; `visiter` gets each regular file or folder entry with its safe path and
// answers false to stop. 0 when the walk reached the end.
int parcourir(archive* lecteur, const LimitesArchive& limites,
              const std::function<bool(archive_entry*, const QString&, qint64& ecrits)>& visiter) {
    archive_entry* entree = nullptr;
    int entrees = 0;
    qint64 ecrits = 0;
    for (;;) {
        const int statut = archive_read_next_header(lecteur, &entree);
        if (statut == ARCHIVE_EOF)
            return 0;
        if (statut < ARCHIVE_WARN)
            return 1;
        if (++entrees > limites.entreesMax)
            return 2;
        const auto type = archive_entry_filetype(entree);
        const bool lien = archive_entry_hardlink(entree) || archive_entry_symlink(entree);
        const std::optional<QString> chemin = cheminSur(entree);
        if (lien || !chemin || (type != AE_IFREG && type != AE_IFDIR))
            continue; // links, devices, fifos and unsafe paths are never written
        if (!visiter(entree, *chemin, ecrits))
            return ecrits > limites.octetsMax ? 2 : 3;
    }
}

// Copies the current entry's data to `sortie`, counting against the size limit.
bool copierDonnees(archive* lecteur, FichierProvisoire& sortie, qint64& ecrits, const LimitesArchive& limites) {
    QByteArray bloc(qsizetype(kBloc), Qt::Uninitialized);
    for (;;) {
        const la_ssize_t lus = archive_read_data(lecteur, bloc.data(), kBloc);
        if (lus == 0)
            return true;
        if (lus < 0)
            return false;
        ecrits += lus;
        if (ecrits > limites.octetsMax || !sortie.ecrire(bloc.constData(), lus))
            return false;
    }
}

int decompresser(archive* lecteur, const QString& destination, const LimitesArchive& limites) {
    if (!QDir().mkpath(destination))
        return 1;
    Lecteur ecrivain(archive_write_disk_new(), &archive_write_free);
    // Our own checks come first (absolute paths and ".." never reach here: each entry is written
    // at the destination's absolute path joined with its checked relative one); libarchive's
    // secure mode guards the writes as well.
    archive_write_disk_set_options(ecrivain.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    const QByteArray base = QFile::encodeName(QDir(destination).absolutePath()) + '/';
    QByteArray bloc(qsizetype(kBloc), Qt::Uninitialized);
    int erreurEcriture = 0;
    const auto ecrit = [&](bool bon) {
        if (!bon && !erreurEcriture)
            erreurEcriture = archive_errno(ecrivain.get());
        return bon;
    };
    const int statut = parcourir(lecteur, limites, [&](archive_entry* entree, const QString& chemin, qint64& ecrits) {
        const bool dossier = archive_entry_filetype(entree) == AE_IFDIR;
        archive_entry* copie = archive_entry_new();
        archive_entry_set_pathname(copie, (base + chemin.toUtf8()).constData());
        archive_entry_set_filetype(copie, dossier ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(copie, dossier ? 0700 : 0600);
        if (!dossier && archive_entry_size_is_set(entree))
            archive_entry_set_size(copie, archive_entry_size(entree));
        bool bon = ecrit(archive_write_header(ecrivain.get(), copie) >= ARCHIVE_WARN);
        archive_entry_free(copie);
        while (bon && !dossier) {
            const la_ssize_t lus = archive_read_data(lecteur, bloc.data(), kBloc);
            if (lus <= 0) {
                bon = lus == 0;
                break;
            }
            ecrits += lus;
            bon = ecrits <= limites.octetsMax &&
                  ecrit(archive_write_data(ecrivain.get(), bloc.constData(), size_t(lus)) == lus);
        }
        return ecrit(archive_write_finish_entry(ecrivain.get()) >= ARCHIVE_WARN) && bon;
    });
    // A write the disk refused is told by its errno, so that the user hears the system's reason.
    return statut != 0 && erreurEcriture > 0 ? -erreurEcriture : statut;
}
} // namespace

int decompresserArchive(const QString& archive, const QString& destination, const LimitesArchive& limites) {
    Lecteur lecteur = nouveauLecteur();
    if (archive_read_open_filename(lecteur.get(), QFile::encodeName(archive).constData(), kBloc) != ARCHIVE_OK)
        return 1;
    return decompresser(lecteur.get(), destination, limites);
}

int decompresserMemoire(const QByteArray& octets, const QString& destination, const LimitesArchive& limites) {
    Lecteur lecteur = nouveauLecteur();
    if (archive_read_open_memory(lecteur.get(), octets.constData(), size_t(octets.size())) != ARCHIVE_OK)
        return 1;
    return decompresser(lecteur.get(), destination, limites);
}

std::optional<QString> extraireOutils(const QString& archive, const QStringList& noms, const QString& dossier,
                                      const LimitesArchive& limites) {
    Lecteur lecteur = nouveauLecteur();
    if (archive_read_open_filename(lecteur.get(), QFile::encodeName(archive).constData(), kBloc) != ARCHIVE_OK)
        return traduire("Décompression de %@ impossible.", {noms.value(0)});
    QSet<QString> restants(noms.cbegin(), noms.cend());
    std::optional<QString> erreur;
    const int statut =
        parcourir(lecteur.get(), limites, [&](archive_entry* entree, const QString& chemin, qint64& ecrits) {
            const QString nom = chemin.section(QLatin1Char('/'), -1);
            // A folder with the tool's name is not the tool: only the first regular file counts.
            if (archive_entry_filetype(entree) != AE_IFREG || !restants.contains(nom))
                return true;
            FichierProvisoire sortie(dossier + QLatin1Char('/') + nom);
            if (!sortie.ouvrir()) {
                erreur = phraseErreurSysteme(sortie.erreur());
                return false;
            }
            if (!copierDonnees(lecteur.get(), sortie, ecrits, limites)) {
                // A write that failed is the disk's doing, not the archive's.
                erreur = sortie.erreur() ? phraseErreurSysteme(sortie.erreur())
                                         : traduire("Décompression de %@ impossible.", {nom});
                sortie.abandonner();
                return false;
            }
            if (!sortie.valider(true)) {
                erreur = phraseErreurSysteme(sortie.erreur());
                return false;
            }
            restants.remove(nom);
            return !restants.isEmpty();
        });
    if (erreur)
        return erreur;
    if (restants.isEmpty())
        return std::nullopt;
    if (statut != 0)
        return traduire("Décompression de %@ impossible.", {noms.value(0)});
    for (const QString& nom : noms)
        if (restants.contains(nom))
            return traduire("%@ introuvable dans l’archive téléchargée.", {nom});
    return std::nullopt;
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The tools' archives (zip or tar.xz), read in-process with libarchive. Only regular files and
// folders are ever written, never outside the destination (no "..", no absolute path, no link
// followed), with the program's own modes (0600 files, 0700 folders) rather than the archive's,
// and within an entry count and a total size.
struct LimitesArchive {
    int entreesMax = 20000;
    qint64 octetsMax = qint64(4) << 30;
};

// Unpacks `archive` into `destination` (created when missing). 0 when every entry was read; minus
// the errno when a write failed (a full disk…); above 0 when the archive cannot be read or a limit
// was passed. Entries that are not plain files or folders, or that would land outside, are skipped.
int decompresserArchive(const QString& archive, const QString& destination, const LimitesArchive& limites = {});
// The same over bytes in memory.
int decompresserMemoire(const QByteArray& octets, const QString& destination, const LimitesArchive& limites = {});

// Takes out of `archive`, in one pass, the first regular file named exactly like each of `noms`
// (at any depth) and puts it in `dossier` under that name, executable (0755), through a temporary
// file renamed over the old one. Nothing when all were found; else the user's sentence ("%@
// introuvable dans l’archive téléchargée." for the first one missing, or why the archive could not
// be read). Tools found before a failure stay in place.
std::optional<QString> extraireOutils(const QString& archive, const QStringList& noms, const QString& dossier,
                                      const LimitesArchive& limites = {});

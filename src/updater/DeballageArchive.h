#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Unpacks an update archive (zip only) into an empty folder, refusing the whole archive at the
// first entry that is not a plain file or folder under "corvelune/", or when it grows past the
// limits. Runs on any thread: it touches nothing but the destination.
namespace DeballageArchive {
struct Limites {
    int entreesMax = 20000;
    qint64 octetsMax = qint64(1) << 30; // bytes written, counted as they are, not as announced
};

// The entry's kind as libarchive gives it (AE_IFREG, AE_IFDIR…).
struct Entree {
    QByteArray chemin;
    unsigned type = 0;
    bool lienDur = false;
    bool lienSymbolique = false;
};

// The entry's path relative to the destination ("corvelune/bin/corvelune", no trailing
// slash), or nothing when it must not be written: not a plain file or folder, a link, an
// absolute path, an empty, "." or ".." part, or outside the one top folder "corvelune".
std::optional<QString> verifierEntree(const Entree& entree);

enum class Resultat {
    Deballee,
    Impossible, // the archive cannot be opened at all
    Refusee,    // an entry or the limits refused it (what was written stays in `destination`)
    Ecriture    // the system refused a write (a full disk…): its errno is in `erreur`
};

// Every entry written under `destination` (an existing folder), or why not.
Resultat deballer(const QString& archive, const QString& destination, const Limites& limites = {},
                  int* erreur = nullptr);
} // namespace DeballageArchive

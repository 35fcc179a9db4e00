#pragma once

#include <QString>

#include <optional>

// An installed corvelune: a folder holding "bin/corvelune" and "manifest.json"
// ({"identifiant", "version"}), the layout the installer makes and update archives carry. Only a
// folder that is the program's alone, marked as such by the installer (or at the installer's own
// destination, where earlier installers and updates left no mark), replaces itself.
namespace EmplacementProgramme {
// The file the installer writes at the top of its folder: this folder is corvelune's alone.
inline constexpr char kMarqueur[] = ".installation-corvelune";
// Its text, the same as the installer's.
inline constexpr char kTexteMarqueur[] = "Ce dossier est celui de corvelune seul : ses mises à jour le remplacent en "
                                         "entier.\n";

struct Manifeste {
    QString identifiant;
    QString version;
};

// The manifest of an installed folder; nothing when missing, unreadable or not of that form.
std::optional<Manifeste> lireManifeste(const QString& dossier);

// The install folder of the program at `executable`, when it can replace itself: its real
// path is "<folder>/bin/corvelune" and "<folder>/manifest.json" names `identifiant`. Any other
// build (a source tree) gives nothing.
std::optional<QString> dossierInstallation(const QString& executable, const QString& identifiant);

// The folder scripts/installer installs into, "$XDG_DATA_HOME/corvelune-programme" (by default
// under ~/.local/share), its parent's real path; empty when that parent does not exist.
QString destinationInstallateur();

// True when `dossier` holds nothing but the program's own layout: manifest.json, bin/corvelune,
// lib/corvelune/…, share/applications/corvelune.desktop,
// share/icons/hicolor/scalable/apps/corvelune.svg (or share/icons/corvelune.svg, where earlier
// installs put it) and share/corvelune/…; every entry a plain file or folder (no link, no device)
// that belongs to this user, every folder one they may empty. It must also hold the installer's
// mark, unless it is the installer's destination itself: installs made or updated by earlier
// versions have none there. Anything else (a shared prefix, someone else's or root's files) is
// not ours to move or delete.
bool seulementLeProgramme(const QString& dossier);

// The same test for a copy of the install folder `place` that an exchange cut short left under
// another name: judged as if it stood at `place` (so that an install with no mark is still
// known), and it may carry the mark of a copy that has not yet shown that it starts.
bool copieDeplacee(const QString& dossier, const QString& place);

// Writes the installer's mark into `dossier`, a folder that is about to take the install
// folder's place: 0, or the system's errno.
int marquer(const QString& dossier);

// The same test as seulementLeProgramme, as a POSIX sh condition (GNU find and grep) over the
// folder named by the shell variable `variable`: true (status 0) only when it holds the program
// alone. For a script that must check again before it moves anything.
QString conditionShell(const QString& variable);

// True when the program may replace `dossier`: it holds only the program (above) and the user
// may rename it in its parent.
bool peutSeRemplacer(const QString& dossier);

// True when `dossier` holds what an update must: a manifest with this version and identifier
// and "bin/corvelune" as an executable regular file.
bool contenuConforme(const QString& dossier, const QString& version, const QString& identifiant);

// True when "<dossier>/bin/corvelune --version" runs here within `delaiMs` and answers
// "corvelune <version>": a program built for another machine, or missing a library, does not.
bool demarreIci(const QString& dossier, const QString& version, int delaiMs);
} // namespace EmplacementProgramme

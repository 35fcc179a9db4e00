#pragma once

#include <QString>

#include <optional>

// An installed corvelune: a folder holding "bin/corvelune" and "manifest.json"
// ({"identifiant", "version"}), the layout the installer makes and update archives carry.
namespace EmplacementProgramme {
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

// True when `dossier` holds what an update must: a manifest with this version and identifier
// and "bin/corvelune" as an executable regular file.
bool contenuConforme(const QString& dossier, const QString& version, const QString& identifiant);

// True when "<dossier>/bin/corvelune --version" runs here within `delaiMs` and answers
// "corvelune <version>": a program built for another machine, or missing a library, does not.
bool demarreIci(const QString& dossier, const QString& version, int delaiMs);
} // namespace EmplacementProgramme

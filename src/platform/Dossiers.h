#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace Dossiers {
// The program folder ($XDG_DATA_HOME/corvelune), created 0700 when missing.
QString programme();
// An older program folder by name under $XDG_DATA_HOME ("Navigateur de sites"); not created.
QString ancien(const QString& nom);
// The user's Documents folder.
QString documents();
// The user defaults ($XDG_CONFIG_HOME/corvelune/corvelune.conf), private to the user (0600 in a
// 0700 folder, tightened when an older version left them open).
std::unique_ptr<QSettings> reglages();
// Changes each time a handle from reglages() is let go (as it writes its changes): a reader
// that keeps a setting need look at the file again only then, or now and then for the writes
// of another program.
quint64 generationReglages();
// Creates a folder (and its parents) and gives it 0700; true when it exists afterwards. On
// failure `erreur`, when given, receives the system's reason (errno, for phraseErreurSysteme).
bool creerPrive(const QString& chemin, int* erreur = nullptr);
} // namespace Dossiers

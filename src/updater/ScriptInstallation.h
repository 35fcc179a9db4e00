#pragma once

#include <QString>

// The script that swaps the install folder once the program has quit, then starts it again.
// It waits for the process `pid` to end; moves `ancienne` aside to "<ancienne>.ancienne-version",
// moves `nouvelle` in its place (putting the old one back when that fails) and removes the
// backup; starts "<ancienne>/bin/corvelune"; and removes `temporaire`, the folder it lives in.
// It touches no other path. POSIX sh.
namespace ScriptInstallation {
QString texte(qint64 pid, const QString& ancienne, const QString& nouvelle, const QString& temporaire);
// A path as one single-quoted word of sh: each quote inside becomes '\''.
QString citer(const QString& chemin);
} // namespace ScriptInstallation

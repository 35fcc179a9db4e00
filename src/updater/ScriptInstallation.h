#pragma once

#include <QString>

// The script that swaps the install folder once the program has quit, then starts it again.
// It waits for the process `pid` to end; moves `ancienne` aside to "<ancienne>.ancienne-version"
// and moves `nouvelle` in its place (putting the old one back when that fails); starts
// "<ancienne>/bin/corvelune" and keeps the backup until the new program has started: still
// running after about ten seconds, or ended with status 0. When it ends sooner with another
// status, the old folder goes back in place and is started with `kArgumentNonDemarree`.
// Last it removes the backup and `temporaire`, the folder it lives in. It touches no other
// path. POSIX sh.
namespace ScriptInstallation {
// Tells the version put back that the new one did not start, so that it says so.
inline constexpr char kArgumentNonDemarree[] = "--mise-a-jour-non-demarree";

QString texte(qint64 pid, const QString& ancienne, const QString& nouvelle, const QString& temporaire);
// A path as one single-quoted word of sh: each quote inside becomes '\''.
QString citer(const QString& chemin);
} // namespace ScriptInstallation

#pragma once

#include <QString>

#include <functional>

// The script that swaps the install folder once the program has quit, then starts it again.
// POSIX sh; it touches no path but the install folder, its backup and `temporaire`.
//
// It waits for the process `pid` to end, marks the new folder as not yet started, moves it to
// "<ancienne>.ancienne-version", then exchanges that folder and `ancienne` in one step (the old
// program does the exchange: it is the one known to run here), so that the usual place is never
// empty, even when the script is killed. The new program proves its start by removing the mark
// once it has announced its first window (`confirmerDemarrage`). Until then the old folder stays
// beside it as the backup; when the proof does not come in time, or the new program ends in
// error, it is stopped, the old folder is exchanged back and started with
// `kArgumentNonDemarree`. A copy in place that has not proven its own start keeps its backup:
// the script then installs nothing. Whenever it gives the swap up (that case, a folder that no
// longer holds the program alone, a mark it cannot write, an exchange that did not happen), the
// copy in place starts with `kArgumentNonInstallee`.
namespace ScriptInstallation {
// Tells the version put back that the new one did not start, so that it says so.
inline constexpr char kArgumentNonDemarree[] = "--mise-a-jour-non-demarree";
// Tells the version in place that the new one was never put in its place, so that it says so.
inline constexpr char kArgumentNonInstallee[] = "--mise-a-jour-non-installee";
// "corvelune --echanger-dossiers A B": the two folders swap names in one step.
inline constexpr char kArgumentEchange[] = "--echanger-dossiers";
// In an install folder: this copy has not yet shown that it starts.
inline constexpr char kMarqueNonDemarree[] = ".demarrage-a-confirmer";
inline constexpr char kSuffixeSauvegarde[] = ".ancienne-version";

struct Delais {
    int preuveMs = 40000; // for the new program to announce its first window (the start-up screen takes 4 s)
    int arretMs = 3000;   // for a program that did not start to quit once asked, before it is killed
};

QString texte(qint64 pid, const QString& ancienne, const QString& nouvelle, const QString& temporaire,
              const Delais& delais = {});
// A path as one single-quoted word of sh: each quote inside becomes '\''.
QString citer(const QString& chemin);

// The system calls of the exchange: 0, or -1 with errno set. Tests put a file system without
// the one-step exchange, or a rename that fails, in their place.
struct Appels {
    std::function<int(const char*, const char*)> echanger; // renameat2 with RENAME_EXCHANGE
    std::function<int(const char*, const char*)> renommer; // rename
};
const Appels& appelsSysteme();

// The exchange of `kArgumentEchange`, run by the program before anything else: 0 when the two
// folders swapped, 1 when nothing moved. Without the one-step exchange (some network shares) it
// takes three renames through "<second>.echange", and undoes them when one fails; `premier` is
// then missing between the first two. Before any exchange, what an earlier one left under that
// name is removed or put back (ResteEchange::reprendre, `premier` being the install folder).
int echangerDossiers(const char* premier, const char* second, const Appels& appels = appelsSysteme());

// Called once the program has announced its first window: the copy installed at `dossier`
// has started (its mark goes), and the working folders of an interrupted update beside it
// (partial archive, unpacked copy) are removed, as is a copy of the program `identifiant` that an
// exchange cut short left under its passage name. The backup is left to the install script.
void confirmerDemarrage(const QString& dossier, const QString& identifiant);
} // namespace ScriptInstallation

/*
 * Decides whether a folder is an install of the program that may be replaced as a whole, and
 * whether a new copy is fit to take its place. The layout is held in three sets of relative paths,
 * which serve both the walk in C++ and the shell condition built by conditionShell(), so a change
 * to them alters both. For a new copy, contenuConforme() compares the manifest and the executable
 * with what is expected, and demarreIci() runs it to see what version it reports.
 */
#include "updater/EmplacementProgramme.h"

#include "updater/ScriptInstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EmplacementProgramme {

namespace {
constexpr qint64 kTailleManifesteMax = 64 * 1024;
constexpr qint64 kReponseVersionMax = 256;
// An install holds a program, some ten modules and an icon: far more is not one.
constexpr int kEntreesMax = 10000;
constexpr int kProfondeurMax = 16;
const QString kNomInstallation = QStringLiteral("corvelune-programme");

// The installer's layout, relative to the install folder. The folders of `dossiersLibres` are
// the program's own to the last file (its modules, its data).
const QSet<QString>& fichiersAttendus() {
    static const QSet<QString> fichiers{QString::fromLatin1(kMarqueur),
                                        QStringLiteral("manifest.json"),
                                        QStringLiteral("bin/corvelune"),
                                        QStringLiteral("share/applications/corvelune.desktop"),
                                        QStringLiteral("share/icons/hicolor/scalable/apps/corvelune.svg"),
                                        QStringLiteral("share/icons/corvelune.svg")};
    return fichiers;
}
// The walk looks up each folder by its own path, so every level leading to a known file is listed.
// "lib" is here only because it leads to "lib/corvelune".
const QSet<QString>& dossiersAttendus() {
    static const QSet<QString> dossiers{QStringLiteral("bin"),
                                        QStringLiteral("lib"),
                                        QStringLiteral("share"),
                                        QStringLiteral("share/applications"),
                                        QStringLiteral("share/icons"),
                                        QStringLiteral("share/icons/hicolor"),
                                        QStringLiteral("share/icons/hicolor/scalable"),
                                        QStringLiteral("share/icons/hicolor/scalable/apps")};
    return dossiers;
}
const QSet<QString>& dossiersLibres() {
    static const QSet<QString> libres{QStringLiteral("lib/corvelune"), QStringLiteral("share/corvelune")};
    return libres;
}

// A folder this user owns and may list and empty.
bool dossierALui(const struct stat& etat) {
    return S_ISDIR(etat.st_mode) && etat.st_uid == ::geteuid() && (etat.st_mode & S_IRWXU) == S_IRWXU;
}

// A path of the layout as an extended regular expression over find's "./path".
QString motif(const QString& relatif) {
    // "manifest.json" becomes "\./manifest\.json": unescaped, its dot would match any character.
    QString resultat = QStringLiteral("\\./");
    for (const QChar c : relatif) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            resultat += QLatin1Char('\\');
        resultat += c;
    }
    return resultat;
}

// `dossier` is the installer's destination: its parent's real path and its own name, since the
// folder itself must be no link.
bool aLaDestination(const QString& dossier) {
    const QString destination = destinationInstallateur();
    const QFileInfo info(dossier);
    return !destination.isEmpty() &&
           QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName() == destination;
}

// One instance is shared by the whole recursion, so `entrees` limits the entire tree and not each
// folder, and `trouves` holds the paths of files relative to the top.
struct Parcours {
    bool marqueDemarrageAdmise = false; // the mark of a copy that has not yet shown that it starts
    int entrees = 0;
    QSet<QString> trouves;
};

// Every entry under `chemin` (the folder at `relatif`) is of the layout and the user's.
bool parcourir(const QByteArray& chemin, const QString& relatif, bool libre, int profondeur, Parcours& parcours) {
    // The top folder is at depth 0, so depth 16 is still read and 17 is refused. Each level keeps
    // its folder open while its children are read, which makes at most 17 open at once.
    if (profondeur > kProfondeurMax)
        return false;
    DIR* dossier = ::opendir(chemin.constData());
    if (!dossier)
        return false;
    // The loop ends through `conforme` or a break, never a return, so that closedir() is reached.
    bool conforme = true;
    while (conforme) {
        // readdir() returns null both at the end and on an error; only errno tells them apart, so
        // it must be zero before the call. A folder read in part must not pass as conforming.
        errno = 0;
        const dirent* entree = ::readdir(dossier);
        if (!entree) {
            conforme = errno == 0;
            break;
        }
        const QByteArray nom(entree->d_name);
        if (nom == "." || nom == "..")
            continue;
        const QByteArray sousChemin = chemin + '/' + nom;
        const QString sousRelatif =
            (relatif.isEmpty() ? QString() : relatif + QLatin1Char('/')) + QFile::decodeName(nom);
        // lstat() describes a link itself and not its target, so a link falls into the last branch
        // even when it points to a file of the layout.
        struct stat etat {};
        if (++parcours.entrees > kEntreesMax || ::lstat(sousChemin.constData(), &etat) != 0 ||
            etat.st_uid != ::geteuid()) {
            conforme = false;
        } else if (S_ISDIR(etat.st_mode)) {
            // Once inside a free folder, everything below is free as well: under "lib/corvelune"
            // names no longer matter, but owner, kind, depth and count still do.
            const bool sousLibre = libre || dossiersLibres().contains(sousRelatif);
            conforme = (sousLibre || dossiersAttendus().contains(sousRelatif)) && dossierALui(etat) &&
                       parcourir(sousChemin, sousRelatif, sousLibre, profondeur + 1, parcours);
        } else if (S_ISREG(etat.st_mode)) {
            conforme = libre || fichiersAttendus().contains(sousRelatif) ||
                       (parcours.marqueDemarrageAdmise &&
                        sousRelatif == QLatin1String(ScriptInstallation::kMarqueNonDemarree));
            parcours.trouves.insert(sousRelatif);
        } else {
            conforme = false; // a link, a device, a pipe: never something the installer made
        }
    }
    ::closedir(dossier);
    return conforme;
}

// `dossier` holds the program alone, judged as the install folder `place` would be.
bool programmeSeul(const QString& dossier, const QString& place, bool marqueDemarrageAdmise) {
    const QByteArray chemin = QFile::encodeName(dossier);
    struct stat etat {};
    if (dossier.isEmpty() || ::lstat(chemin.constData(), &etat) != 0 || !dossierALui(etat))
        return false;
    Parcours parcours;
    parcours.marqueDemarrageAdmise = marqueDemarrageAdmise;
    // The walk comes first because it fills `trouves`, which the next tests read. The marker may
    // be absent only when `place` is the installer's own destination; the manifest and the
    // executable are required in both cases.
    return parcourir(chemin, QString(), false, 0, parcours) &&
           (parcours.trouves.contains(QString::fromLatin1(kMarqueur)) || aLaDestination(place)) &&
           parcours.trouves.contains(QStringLiteral("manifest.json")) &&
           parcours.trouves.contains(QStringLiteral("bin/corvelune"));
}
} // namespace

std::optional<Manifeste> lireManifeste(const QString& dossier) {
    QFile fichier(dossier + QStringLiteral("/manifest.json"));
    if (QFileInfo(fichier.fileName()).isSymLink() || !fichier.open(QIODevice::ReadOnly) ||
        fichier.size() > kTailleManifesteMax)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(fichier.read(kTailleManifesteMax));
    // Text that is not JSON gives an empty object, whose missing values are not strings, so it
    // ends in the same refusal as a wrong type.
    const QJsonValue identifiant = document.object().value(QLatin1String("identifiant"));
    const QJsonValue version = document.object().value(QLatin1String("version"));
    if (!document.isObject() || !identifiant.isString() || !version.isString())
        return std::nullopt;
    return Manifeste{identifiant.toString(), version.toString()};
}

// Starts from the real path, so a program launched through a link still leads to its install:
// "/opt/corvelune-programme/bin/corvelune" gives "/opt/corvelune-programme". "/bin/corvelune"
// would leave an empty folder and is refused, as is a manifest with another identifier.
std::optional<QString> dossierInstallation(const QString& executable, const QString& identifiant) {
    const QString reel = QFileInfo(executable).canonicalFilePath();
    const QString suffixe = QStringLiteral("/bin/corvelune");
    if (identifiant.isEmpty() || !reel.endsWith(suffixe))
        return std::nullopt;
    const QString dossier = reel.chopped(suffixe.size());
    if (dossier.isEmpty())
        return std::nullopt;
    const auto manifeste = lireManifeste(dossier);
    if (!manifeste || manifeste->identifiant != identifiant)
        return std::nullopt;
    return dossier;
}

// Only the data folder has to exist, since its links are resolved; the install folder itself may
// be missing. When the data folder is "/", it is dropped to avoid a double slash.
QString destinationInstallateur() {
    const QString donnees = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString reel = QFileInfo(donnees).canonicalFilePath();
    if (!QDir::isAbsolutePath(donnees) || reel.isEmpty())
        return {};
    return (reel == QStringLiteral("/") ? QString() : reel) + QLatin1Char('/') + kNomInstallation;
}

bool seulementLeProgramme(const QString& dossier) {
    return programmeSeul(dossier, dossier, false);
}

// `dossier` is where the files are now and `place` the install folder they stand for: a copy moved
// aside without a marker is still recognised if its place was the installer's destination.
bool copieDeplacee(const QString& dossier, const QString& place) {
    return programmeSeul(dossier, place, true);
}

// Returns 0 or an errno. An existing marker is rewritten, but O_NOFOLLOW makes a link of that name
// fail instead of writing to its target. An error from close() is kept only if the write went
// well, so the first cause is the one returned.
int marquer(const QString& dossier) {
    const QByteArray chemin = QFile::encodeName(dossier + QLatin1Char('/') + QLatin1String(kMarqueur));
    const int fichier = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fichier < 0)
        return errno;
    const auto taille = std::strlen(kTexteMarqueur);
    int erreur = ::write(fichier, kTexteMarqueur, taille) == ssize_t(taille) ? 0 : (errno ? errno : EIO);
    if (::close(fichier) != 0 && !erreur)
        erreur = errno;
    return erreur;
}

// Renaming the folder changes its parent, so the parent must be writable and searchable. "/" is
// its own parent and can never be swapped.
bool peutSeRemplacer(const QString& dossier) {
    const QString parent = QFileInfo(dossier).absolutePath();
    return seulementLeProgramme(dossier) && parent != dossier &&
           ::access(QFile::encodeName(parent).constData(), W_OK | X_OK) == 0;
}

// `variable` is the shell variable's name without its dollar sign. The condition runs in a
// subshell, so its cd does not move the calling script.
QString conditionShell(const QString& variable) {
    // The pattern for the bare "." that find prints for the top folder itself.
    QStringList motifs{QStringLiteral("\\.")};
    for (const QString& fichier : fichiersAttendus())
        motifs << motif(fichier);
    for (const QString& dossier : dossiersAttendus())
        motifs << motif(dossier);
    // The optional tail accepts both the free folder and anything below it.
    for (const QString& libre : dossiersLibres())
        motifs << motif(libre) + QStringLiteral("(/.*)?");
    // A QSet has no fixed order; sorting gives the same text for the same layout.
    motifs.sort();
    const QString d = QStringLiteral("\"$") + variable + QLatin1Char('"');
    // The marker must stay first in this list, since requis.first() is what the installer's
    // destination may replace.
    QStringList requis;
    for (const QString& fichier :
         {QString::fromLatin1(kMarqueur), QStringLiteral("manifest.json"), QStringLiteral("bin/corvelune")})
        requis << QStringLiteral("[ -f %1 ] && [ ! -L %1 ]").arg(fichier);
    // The installer's destination needs no mark: the folder's physical path, the link excluded above.
    if (const QString destination = destinationInstallateur(); !destination.isEmpty())
        requis.first() = QStringLiteral("{ %1 || [ \"$(pwd -P)\" = %2 ]; }")
                             .arg(requis.first(), ScriptInstallation::citer(destination));
    // Same rules as seulementLeProgramme: every entry a plain file or a folder of this user, every
    // folder one they may empty, every path one of the layout (names compared whole, NUL-separated).
    return QStringLiteral("( [ ! -L %1 ] && cd %1 2>/dev/null && %2 && "
                          "[ -z \"$(find . \\( ! -user \"$(id -u)\" -o ! \\( -type f -o -type d \\) "
                          "-o \\( -type d ! -perm -u=rwx \\) \\) -print -quit 2>&1)\" ] && "
                          "! find . -print0 | grep -q -z -v -x -E '^(%3)$' )")
        .arg(d, requis.join(QStringLiteral(" && ")), motifs.join(QLatin1Char('|')));
}

bool contenuConforme(const QString& dossier, const QString& version, const QString& identifiant) {
    const auto manifeste = lireManifeste(dossier);
    if (!manifeste || manifeste->version != version || manifeste->identifiant != identifiant)
        return false;
    struct stat etat {};
    // lstat() again, so that a link in place of the executable is refused.
    if (::lstat(QFile::encodeName(dossier + QStringLiteral("/bin/corvelune")).constData(), &etat) != 0)
        return false;
    return S_ISREG(etat.st_mode) && (etat.st_mode & S_IXUSR);
}

// Blocks the calling thread: `delaiMs` applies once to the start and once to the run, plus up to a
// second after a kill. For version "2.1", the answer must be "corvelune 2.1" once trimmed, with a
// normal exit and code 0.
bool demarreIci(const QString& dossier, const QString& version, int delaiMs) {
    QProcess programme;
    programme.setProgram(dossier + QStringLiteral("/bin/corvelune"));
    programme.setArguments({QStringLiteral("--version")});
    programme.setWorkingDirectory(dossier);
    programme.setStandardInputFile(QProcess::nullDevice());
    programme.setProcessChannelMode(QProcess::SeparateChannels);
    programme.setStandardErrorFile(QProcess::nullDevice());
    programme.start(QIODevice::ReadOnly);
    if (!programme.waitForStarted(delaiMs))
        return false;
    if (!programme.waitForFinished(delaiMs)) {
        programme.kill();
        programme.waitForFinished(1000);
        return false;
    }
    // Only the first 256 bytes are compared, however much the program prints.
    const QByteArray reponse = programme.read(kReponseVersionMax);
    return programme.exitStatus() == QProcess::NormalExit && programme.exitCode() == 0 &&
           QString::fromUtf8(reponse).trimmed() == QStringLiteral("corvelune ") + version;
}

} // namespace EmplacementProgramme

#include "updater/ResteEchange.h"

#include "updater/DossierTemporaire.h"
#include "updater/EmplacementProgramme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ResteEchange {

namespace {
bool programme(const QString& dossier, const QString& identifiant) {
    const auto manifeste = EmplacementProgramme::lireManifeste(dossier);
    return manifeste && manifeste->identifiant == identifiant;
}

// Removes the folder `nom` of the parent `dossierParent` (open at `parent`), the one that `vu`
// describes. It takes a working folder's name first: the passage name is free at once, and a
// removal cut short is finished with the other working folders (DossierTemporaire::nettoyerRestes).
void supprimer(const QString& dossierParent, int parent, const QByteArray& nom, const struct stat& vu) {
    const int fd = ::openat(parent, nom.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat etat {};
    // Replaced since it was looked at: not the copy that was judged.
    if (::fstat(fd, &etat) != 0 || etat.st_dev != vu.st_dev || etat.st_ino != vu.st_ino) {
        ::close(fd);
        return;
    }
    QByteArray nomActuel = nom;
    if (const auto travail = DossierTemporaire::creer(dossierParent)) {
        const QByteArray nomTravail = QFile::encodeName(QFileInfo(*travail).fileName());
        if (::renameat(parent, nom.constData(), parent, nomTravail.constData()) == 0)
            nomActuel = nomTravail;
        else
            ::unlinkat(parent, nomTravail.constData(), AT_REMOVEDIR);
    }
    ::close(fd);
    // Qt removes a link met inside as a file, never what it points to.
    QDir(dossierParent + QLatin1Char('/') + QFile::decodeName(nomActuel)).removeRecursively();
}
} // namespace

QString passage(const QString& sauvegarde) {
    return sauvegarde + QLatin1String(kSuffixePassage);
}

void reprendre(const QString& installation, const QString& sauvegarde, const QString& identifiant,
               const std::function<int(const char*, const char*)>& renommer) {
    const QString reste = passage(sauvegarde);
    const QByteArray cheminReste = QFile::encodeName(reste);
    struct stat etatReste {};
    if (::lstat(cheminReste.constData(), &etatReste) != 0 || !S_ISDIR(etatReste.st_mode))
        return;
    const QString parent = QFileInfo(reste).absolutePath();
    // Both beside each other, in a real folder: the names are the ones the exchange uses.
    if (QFileInfo(installation).absolutePath() != parent)
        return;
    const int fdParent = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fdParent < 0)
        return;
    if (EmplacementProgramme::copieDeplacee(reste, installation) && programme(reste, identifiant)) {
        struct stat etatInstallation {};
        const QByteArray cheminInstallation = QFile::encodeName(installation);
        if (::lstat(cheminInstallation.constData(), &etatInstallation) != 0) {
            if (errno == ENOENT)
                renommer(cheminReste.constData(), cheminInstallation.constData());
        } else if (EmplacementProgramme::seulementLeProgramme(installation) && programme(installation, identifiant)) {
            supprimer(parent, fdParent, QFile::encodeName(QFileInfo(reste).fileName()), etatReste);
        }
    }
    ::close(fdParent);
}

} // namespace ResteEchange

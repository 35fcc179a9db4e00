/*
 * Writes files through plain POSIX calls so that the errno of the first failing step can be handed
 * back. Appending works on the file itself and undoes a partial write by truncation, while
 * replacing fills a randomly named neighbour and renames it. Both go through the same open and
 * write loops. For QSettings, which keeps no reason, a throwaway file of similar size is written
 * beside the settings to learn one.
 */
#include "platform/EcritureFichier.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EcritureFichier {

int toutEcrire(int fd, const char* octets, qint64 taille) {
    while (taille > 0) {
        const ssize_t ecrits = ::write(fd, octets, size_t(taille));
        if (ecrits < 0) {
            // A signal arrived before any byte was written, so the same range is simply tried
            // again.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A zero return sets no errno and would loop forever, so it is reported as EIO.
        if (ecrits == 0)
            return EIO;
        octets += ecrits;
        taille -= ecrits;
    }
    return 0;
}

namespace {

int ouvrir(const QByteArray& chemin, int drapeaux, Droits droits) {
    int fd;
    do {
        // The mode counts only when this call creates the file, and the umask is taken off it.
        fd = ::open(chemin.constData(), drapeaux | O_CLOEXEC, droits == Droits::Prives ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The neighbour shares the final file's folder, hence its volume, which rename needs and which
// makes a space trial meaningful.
QByteArray nomVoisin(const QByteArray& nomFinal, const char* suffixe) {
    return nomFinal + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + suffixe;
}

// Why `taille` bytes written beside `nomFinal` would not reach the disk now; 0 when they do.
int essayer(const QByteArray& nomFinal, qint64 taille) {
    const QByteArray nom = nomVoisin(nomFinal, ".essai");
    const int fd = ouvrir(nom, O_WRONLY | O_CREAT | O_EXCL, Droits::Prives);
    if (fd < 0)
        return errno;
    const QByteArray bloc(64 * 1024, '\0');
    int erreur = 0;
    // With 150000 bytes the writes are 65536, 65536 and 18928; reste then drops below zero and
    // ends the loop.
    for (qint64 reste = taille; reste > 0 && !erreur; reste -= bloc.size())
        erreur = toutEcrire(fd, bloc.constData(), qMin<qint64>(reste, bloc.size()));
    if (!erreur && ::fsync(fd) != 0)
        erreur = errno;
    // An earlier error takes precedence, and EINTR from close does not mean the data failed to be
    // written.
    if (::close(fd) != 0 && !erreur && errno != EINTR)
        erreur = errno;
    ::unlink(nom.constData());
    return erreur;
}

} // namespace

int creerDossier(const QString& chemin) {
    std::error_code erreur;
    const std::filesystem::path dossier(QFile::encodeName(chemin).toStdString());
    std::filesystem::create_directories(dossier, erreur);
    if (!erreur && !std::filesystem::is_directory(dossier, erreur) && !erreur)
        return ENOTDIR;
    return erreur ? erreur.value() : 0;
}

int ajouter(const QString& chemin, const QByteArray& octets, Droits droits) {
    const QByteArray nom = QFile::encodeName(chemin);
    // Read access too, to look at the last byte; a file the user made write-only is still appended to.
    int fd = ouvrir(nom, O_RDWR | O_CREAT | O_APPEND, droits);
    if (fd < 0 && errno == EACCES)
        fd = ouvrir(nom, O_WRONLY | O_CREAT | O_APPEND, droits);
    if (fd < 0)
        return errno;
    struct stat etat {};
    int erreur = ::fstat(fd, &etat) == 0 ? 0 : errno;
    // Serves twice: to find the last byte, and as the length to cut back to. If fstat failed, the
    // zeroed mode is not a regular file, so neither happens.
    const off_t avant = etat.st_size;
    QByteArray texte = octets;
    if (!erreur && avant > 0 && S_ISREG(etat.st_mode)) {
        char dernier = '\n';
        // A 3-byte file "abc" gives 'c' at offset 2, so a line feed goes first. When pread fails,
        // as on a write-only descriptor, dernier keeps its '\n' and nothing is added.
        if (::pread(fd, &dernier, 1, avant - 1) == 1 && dernier != '\n')
            texte.prepend('\n');
    }
    if (!erreur)
        erreur = toutEcrire(fd, texte.constData(), texte.size());
    // Half a line left at the end would glue the next one to it.
    if (erreur && S_ISREG(etat.st_mode) && ::ftruncate(fd, avant) != 0) {
        // Nothing more to do: the reason given stays the write's own.
    }
    if (::close(fd) != 0 && !erreur && errno != EINTR)
        erreur = errno;
    return erreur;
}

int remplacer(const QString& chemin, const QByteArray& octets, Droits droits) {
    // Through a link, its target is the file (as the user's editors do).
    QString final = chemin;
    const QFileInfo info(chemin);
    if (info.isSymLink()) {
        const QString cible = info.canonicalFilePath();
        // The canonical path is empty when the link's target does not exist; the link's own name
        // is then the one replaced.
        if (!cible.isEmpty())
            final = cible;
    }
    const QByteArray nomFinal = QFile::encodeName(final);
    struct stat existant {};
    const bool existe = ::stat(nomFinal.constData(), &existant) == 0 && S_ISREG(existant.st_mode);

    QByteArray nomProvisoire;
    int fd = -1;
    for (int essai = 0; essai < 100 && fd < 0; ++essai) {
        nomProvisoire = nomVoisin(nomFinal, ".tmp");
        fd = ouvrir(nomProvisoire, O_WRONLY | O_CREAT | O_EXCL, droits);
        // Only a name already taken is worth another draw; other errors would come back each time.
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int erreur = 0;
    // fchmod ignores the umask: replacing a 0640 file under umask 022 creates 0644, then restores
    // 0640 before any content is written.
    if (droits == Droits::Prives)
        erreur = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    else if (existe)
        erreur = ::fchmod(fd, existant.st_mode & 07777) == 0 ? 0 : errno;
    if (!erreur)
        erreur = toutEcrire(fd, octets.constData(), octets.size());
    // The flush must precede the rename, or a crash could leave the final name on incomplete data.
    if (!erreur && ::fsync(fd) != 0)
        erreur = errno;
    if (::close(fd) != 0 && !erreur && errno != EINTR)
        erreur = errno;
    if (!erreur && ::rename(nomProvisoire.constData(), nomFinal.constData()) != 0)
        erreur = errno;
    if (erreur)
        ::unlink(nomProvisoire.constData());
    return erreur;
}

int place(const QSettings& reglages, qint64 ajout) {
    const QFileInfo fichier(reglages.fileName());
    if (const int erreur = creerDossier(fichier.absolutePath()))
        return erreur;
    // For 10000 bytes of settings and an ajout of 500, 14596 bytes are tried; a negative ajout
    // counts as zero.
    return essayer(QFile::encodeName(fichier.absoluteFilePath()), fichier.size() + qMax<qint64>(ajout, 0) + 4096);
}

int enregistrer(QSettings& reglages) {
    reglages.sync();
    if (reglages.status() != QSettings::AccessError)
        return 0;
    // Asked only after the failure, so if the trial now succeeds the cause is unknown and EIO
    // stands in.
    const int erreur = place(reglages, 0);
    return erreur ? erreur : EIO;
}

} // namespace EcritureFichier

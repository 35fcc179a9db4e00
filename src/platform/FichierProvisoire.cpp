#include "platform/FichierProvisoire.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How much is written before the disk is asked to take it: large enough to cost nothing.
constexpr qint64 kPas = 8 << 20;

// What mkostemp puts in place of "XXXXXX": six ASCII letters or digits.
constexpr qsizetype kLongueurSuffixe = 6;

bool caractereSuffixe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The temporary files this process has open, by device and inode (however their path is spelt):
// a clearing of leftovers never takes one of them.
struct FichiersOuverts {
    std::mutex verrou;
    std::set<std::pair<quint64, quint64>> identites;
};

FichiersOuverts& fichiersOuverts() {
    static FichiersOuverts ouverts;
    return ouverts;
}
} // namespace

FichierProvisoire::FichierProvisoire(QString destination) : m_destination(std::move(destination)) {}

FichierProvisoire::~FichierProvisoire() {
    abandonner();
}

bool FichierProvisoire::ouvrir() {
    abandonner();
    m_erreur = 0;
    QByteArray modele = QFile::encodeName(m_destination) + ".XXXXXX";
    {
        // Created and listed in one step: a clearing of leftovers never finds it unlisted.
        std::lock_guard garde(fichiersOuverts().verrou);
        // mkostemp creates it 0600: not even readable by others before it is whole.
        m_fd = mkostemp(modele.data(), O_CLOEXEC);
        struct stat etat {};
        if (m_fd >= 0 && ::fstat(m_fd, &etat) != 0) {
            const int raison = errno;
            ::close(std::exchange(m_fd, -1));
            ::unlink(modele.constData());
            errno = raison;
        }
        if (m_fd >= 0) {
            m_identite = {quint64(etat.st_dev), quint64(etat.st_ino)};
            fichiersOuverts().identites.insert(m_identite);
        }
    }
    if (m_fd < 0)
        return echouer();
    m_provisoire = modele;
    m_ecrits = m_lances = 0;
    return true;
}

bool FichierProvisoire::ecrire(const char* octets, qint64 taille) {
    if (m_fd < 0)
        return false;
    while (taille > 0) {
        const ssize_t ecrits = ::write(m_fd, octets, size_t(taille));
        if (ecrits < 0 && errno == EINTR)
            continue;
        if (ecrits <= 0) {
            if (ecrits == 0)
                errno = EIO;
            return echouer();
        }
        octets += ecrits;
        taille -= ecrits;
        m_ecrits += ecrits;
    }
    if (m_ecrits - m_lances >= kPas) {
        // Only started, never waited for; a failure here shows in no way the file could be read.
        sync_file_range(m_fd, m_lances, m_ecrits - m_lances, SYNC_FILE_RANGE_WRITE);
        m_lances = m_ecrits;
    }
    return true;
}

bool FichierProvisoire::valider(bool executable) {
    if (m_fd < 0)
        return false;
    if (m_ecrits > m_lances)
        sync_file_range(m_fd, m_lances, m_ecrits - m_lances, SYNC_FILE_RANGE_WRITE);
    if (::fchmod(m_fd, executable ? 0755 : 0600) != 0)
        return echouer();
    // Kept open for the wait for the disk, done once the file has its name.
    const int pourLeDisque = ::dup(m_fd);
    const int fd = std::exchange(m_fd, -1);
    if ((::close(fd) != 0 && errno != EINTR) ||
        std::rename(m_provisoire.constData(), QFile::encodeName(m_destination).constData()) != 0) {
        const int raison = errno;
        if (pourLeDisque >= 0)
            ::close(pourLeDisque);
        errno = raison;
        return echouer();
    }
    m_provisoire.clear();
    oublier();
    garderSurLeDisque(pourLeDisque, QFile::encodeName(QFileInfo(m_destination).absolutePath()));
    return true;
}

void FichierProvisoire::garderSurLeDisque(int fd, const QByteArray& dossier) {
    if (fd < 0)
        return;
    // Nobody waits for it: a crash in the moment after the rename can cost this file, which is
    // fetched again, and the file and its name reach the disk a moment later.
    QThreadPool::globalInstance()->start([fd, dossier] {
        ::fdatasync(fd);
        ::close(fd);
        const int repertoire = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (repertoire >= 0) {
            ::fsync(repertoire);
            ::close(repertoire);
        }
    });
}

void FichierProvisoire::abandonner() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_provisoire.isEmpty()) {
        ::unlink(std::exchange(m_provisoire, {}).constData());
        oublier();
    }
}

void FichierProvisoire::oublier() {
    std::lock_guard garde(fichiersOuverts().verrou);
    fichiersOuverts().identites.erase(std::exchange(m_identite, {}));
}

void FichierProvisoire::retirerRestes(const QString& destination) {
    const QFileInfo info(destination);
    const QByteArray prefixe = QFile::encodeName(info.fileName()) + '.';
    DIR* dossier = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!dossier)
        return;
    const int fd = ::dirfd(dossier);
    while (const dirent* entree = ::readdir(dossier)) {
        const QByteArray nom(entree->d_name);
        if (nom.size() != prefixe.size() + kLongueurSuffixe || !nom.startsWith(prefixe) ||
            !std::all_of(nom.cend() - kLongueurSuffixe, nom.cend(), caractereSuffixe))
            continue;
        // Looked at and removed while no file can be opened: the name is still the one looked at.
        std::lock_guard garde(fichiersOuverts().verrou);
        struct stat etat {};
        // A link or a folder that only looks the part is not one of ours.
        if (::fstatat(fd, entree->d_name, &etat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(etat.st_mode) &&
            !fichiersOuverts().identites.contains({quint64(etat.st_dev), quint64(etat.st_ino)}))
            ::unlinkat(fd, entree->d_name, 0);
    }
    ::closedir(dossier);
}

bool FichierProvisoire::echouer() {
    m_erreur = errno ? errno : EIO;
    abandonner();
    return false;
}

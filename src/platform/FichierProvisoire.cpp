#include "platform/FichierProvisoire.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How much is written before the disk is asked to take it: large enough to cost nothing.
constexpr qint64 kPas = 8 << 20;
} // namespace

FichierProvisoire::FichierProvisoire(QString destination) : m_destination(std::move(destination)) {}

FichierProvisoire::~FichierProvisoire() {
    abandonner();
}

bool FichierProvisoire::ouvrir() {
    abandonner();
    m_erreur = 0;
    QByteArray modele = QFile::encodeName(m_destination) + ".XXXXXX";
    // mkostemp creates it 0600: not even readable by others before it is whole.
    m_fd = mkostemp(modele.data(), O_CLOEXEC);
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
    if (!m_provisoire.isEmpty())
        ::unlink(std::exchange(m_provisoire, {}).constData());
}

bool FichierProvisoire::echouer() {
    m_erreur = errno ? errno : EIO;
    abandonner();
    return false;
}

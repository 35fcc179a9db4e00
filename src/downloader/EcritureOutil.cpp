#include "downloader/EcritureOutil.h"

#include "app/ErreurSysteme.h"

#include <QFile>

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

EcritureOutil::EcritureOutil(QString destination) : m_destination(std::move(destination)) {}

EcritureOutil::~EcritureOutil() {
    abandonner();
}

bool EcritureOutil::ouvrir() {
    abandonner();
    QByteArray modele = QFile::encodeName(m_destination) + ".XXXXXX";
    // mkostemp creates it 0600: not even readable by others before it is whole.
    m_fd = mkostemp(modele.data(), O_CLOEXEC);
    if (m_fd < 0)
        return echouer();
    m_provisoire = modele;
    m_ecrits = m_lances = 0;
    return true;
}

bool EcritureOutil::ecrire(const char* octets, qint64 taille) {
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

bool EcritureOutil::valider(bool executable) {
    if (m_fd < 0)
        return false;
    if (m_ecrits > m_lances)
        sync_file_range(m_fd, m_lances, m_ecrits - m_lances, SYNC_FILE_RANGE_WRITE);
    if (::fchmod(m_fd, executable ? 0755 : 0600) != 0)
        return echouer();
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return echouer();
    if (std::rename(m_provisoire.constData(), QFile::encodeName(m_destination).constData()) != 0)
        return echouer();
    m_provisoire.clear();
    return true;
}

void EcritureOutil::abandonner() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_provisoire.isEmpty())
        ::unlink(std::exchange(m_provisoire, {}).constData());
}

bool EcritureOutil::echouer() {
    m_erreur = phraseErreurSysteme(errno);
    abandonner();
    return false;
}

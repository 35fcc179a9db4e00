/*
 * Holds an flock on a descriptor kept open for the object's life; closing it releases the lock.
 * While another holder has it, `prendre` tries again every 50 ms until the deadline.
 */
#include "platform/VerrouInstance.h"

#include "platform/Dossiers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

VerrouInstance::~VerrouInstance() {
    if (m_fd >= 0)
        ::close(m_fd);
}

VerrouInstance::Resultat VerrouInstance::prendre(int attenteMs) {
    const QString fichier = chemin();
    if (!Dossiers::creerPrive(QFileInfo(fichier).absolutePath(), &m_erreur))
        return Resultat::Impossible;
    // A call after DejaOuvert reuses the descriptor. O_CLOEXEC keeps programs we launch from
    // inheriting it, and with it the lock.
    if (m_fd < 0)
        m_fd = ::open(QFile::encodeName(fichier).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_erreur = errno;
        return Resultat::Impossible;
    }
    const QDeadlineTimer limite(attenteMs);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_erreur = errno;
            return Resultat::Impossible;
        }
        // Checked after a try, so a wait of 0 still makes one attempt.
        if (limite.hasExpired())
            return Resultat::DejaOuvert;
        QThread::msleep(50);
    }
    m_erreur = 0;
    return Resultat::Pris;
}

QString VerrouInstance::chemin() {
    return Dossiers::programme() + QStringLiteral("/corvelune.lock");
}

/*
 * Keeps the chat's session token in a small file. Saving writes a temporary file in full, syncs it
 * and renames it over the old one; reading goes through a single descriptor and gives a token or
 * nothing. `chemin` names the file for saving, reading and deleting alike. No state is held
 * between calls.
 */
#include "chat/TrousseauChat.h"

#include "platform/Dossiers.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kTailleMax = 4096;

// One `write` may take only part of the bytes, so the rest is sent again from `ecrit`; a signal's
// interruption is retried, any other stop is a failure.
bool toutEcrire(int fd, const QByteArray& octets) {
    qsizetype ecrit = 0;
    while (ecrit < octets.size()) {
        const ssize_t n = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        ecrit += n;
    }
    return true;
}
} // namespace

namespace TrousseauChat {

QString chemin() {
    return Dossiers::programme() + QStringLiteral("/.session-chat");
}

void enregistrerJeton(const QString& jeton) {
    const QString fichier = chemin();
    // A fresh name next to the file, created exclusively (never through a link), then renamed
    // over it: a reader sees the old token or the new one, never a part.
    std::random_device alea;
    const QByteArray temporaire =
        QFile::encodeName(fichier + QStringLiteral(".%1.tmp").arg(quint64(alea()) << 32 | alea(), 0, 16));
    const int fd = ::open(temporaire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Synced before the rename, so that the name never points to contents still waiting for the
    // disk.
    const bool ecrit = toutEcrire(fd, jeton.toUtf8()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ecrit || ::rename(temporaire.constData(), QFile::encodeName(fichier).constData()) != 0)
        ::unlink(temporaire.constData());
}

std::optional<QString> lireJeton() {
    // `O_NONBLOCK` keeps the opening of a named pipe from waiting for a writer; `fstat` then rules
    // the pipe out.
    const int fd = ::open(QFile::encodeName(chemin()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat infos {};
    QByteArray octets;
    if (::fstat(fd, &infos) == 0 && S_ISREG(infos.st_mode) && infos.st_size <= kTailleMax) {
        // One byte over the limit: if the file grew after `fstat`, 4097 bytes are read and the
        // content is dropped, not cut.
        octets.resize(kTailleMax + 1);
        qsizetype lu = 0;
        while (lu < octets.size()) {
            const ssize_t n = ::read(fd, octets.data() + lu, size_t(octets.size() - lu));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            lu += n;
        }
        octets.resize(lu > kTailleMax ? 0 : lu);
    }
    ::close(fd);
    const QString jeton = QString::fromUtf8(octets).trimmed();
    if (jeton.isEmpty())
        return std::nullopt;
    return jeton;
}

void effacerJeton() {
    ::unlink(QFile::encodeName(chemin()).constData());
}

} // namespace TrousseauChat

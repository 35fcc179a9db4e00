#include "documents/EnregistrementTexte.h"

#include "platform/EcritureFichier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEssaisMax = 100000;

enum class Issue { pris, occupe, echec };

// Gives the temporary file its final name unless that name exists. Some file systems refuse
// the no-replace rename: a hard link makes the name just as safely there.
Issue prendreNom(const QByteArray& temporaire, const QByteArray& cible) {
    if (renameat2(AT_FDCWD, temporaire.constData(), AT_FDCWD, cible.constData(), RENAME_NOREPLACE) == 0)
        return Issue::pris;
    if (errno == EEXIST)
        return Issue::occupe;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Issue::echec;
    if (link(temporaire.constData(), cible.constData()) == 0) {
        unlink(temporaire.constData());
        return Issue::pris;
    }
    return errno == EEXIST ? Issue::occupe : Issue::echec;
}

} // namespace

std::optional<QString> enregistrerSansEcraser(const QString& dossier, const QString& base, const QString& texte,
                                              const std::function<void(const QString&)>& avantNom, int* erreur) {
    const auto echec = [erreur](int numero) -> std::optional<QString> {
        if (erreur)
            *erreur = numero;
        return std::nullopt;
    };
    if (const int numero = EcritureFichier::creerDossier(dossier))
        return echec(numero);
    // Written through our own descriptor, so that a full disk is told as such.
    QByteArray cheminTemporaire = QFile::encodeName(QDir(dossier).filePath(QStringLiteral(".corvelune-XXXXXX.tmp")));
    const int fd = mkostemps(cheminTemporaire.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return echec(errno);
    const QByteArray octets = texte.toUtf8();
    // A document the user keeps, readable like the rest of their files.
    int numero = fchmod(fd, 0644) == 0 ? 0 : errno;
    if (!numero)
        numero = EcritureFichier::toutEcrire(fd, octets.constData(), octets.size());
    if (!numero && fsync(fd) != 0)
        numero = errno;
    if (close(fd) != 0 && !numero && errno != EINTR)
        numero = errno;
    for (int k = 1; k <= kEssaisMax && !numero; ++k) {
        const QString nom = k == 1 ? base + QStringLiteral(".txt") : QStringLiteral("%1 (%2).txt").arg(base).arg(k);
        const QString cible = QDir(dossier).filePath(nom);
        if (QFileInfo::exists(cible) || QFileInfo(cible).isSymLink())
            continue;
        if (avantNom)
            avantNom(cible);
        switch (prendreNom(cheminTemporaire, QFile::encodeName(cible))) {
        case Issue::pris:
            return nom;
        case Issue::occupe:
            continue;
        case Issue::echec:
            numero = errno;
            break;
        }
    }
    unlink(cheminTemporaire.constData());
    return echec(numero ? numero : EEXIST);
}

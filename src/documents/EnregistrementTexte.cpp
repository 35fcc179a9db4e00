#include "documents/EnregistrementTexte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
                                              const std::function<void(const QString&)>& avantNom) {
    QDir().mkpath(dossier);
    QTemporaryFile temporaire(QDir(dossier).filePath(QStringLiteral(".corvelune-XXXXXX.tmp")));
    if (!temporaire.open())
        return std::nullopt;
    const QByteArray octets = texte.toUtf8();
    if (temporaire.write(octets) != octets.size() || !temporaire.flush() || fsync(temporaire.handle()) != 0)
        return std::nullopt;
    // A document the user keeps, readable like the rest of their files.
    temporaire.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray cheminTemporaire = QFile::encodeName(temporaire.fileName());
    for (int k = 1; k <= kEssaisMax; ++k) {
        const QString nom = k == 1 ? base + QStringLiteral(".txt") : QStringLiteral("%1 (%2).txt").arg(base).arg(k);
        const QString cible = QDir(dossier).filePath(nom);
        if (QFileInfo::exists(cible) || QFileInfo(cible).isSymLink())
            continue;
        if (avantNom)
            avantNom(cible);
        switch (prendreNom(cheminTemporaire, QFile::encodeName(cible))) {
        case Issue::pris:
            temporaire.setAutoRemove(false);
            return nom;
        case Issue::occupe:
            continue;
        case Issue::echec:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

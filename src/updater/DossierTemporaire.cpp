/*
 * Makes uniquely named working folders and clears away older ones, which it recognises by their
 * prefix alone.
 */
#include "updater/DossierTemporaire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdlib.h>

namespace DossierTemporaire {

void nettoyerRestes(const QString& parent) {
    const QDir dossier(parent);
    // Hidden is needed because the prefix starts with a dot. The filter ignores case, hence the
    // exact comparison below.
    const QFileInfoList restes =
        dossier.entryInfoList({QString::fromLatin1(kPrefixe) + QLatin1Char('*')},
                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& reste : restes)
        if (reste.fileName().startsWith(QLatin1String(kPrefixe)) && !reste.isSymLink())
            QDir(reste.absoluteFilePath()).removeRecursively();
}

std::optional<QString> creer(const QString& parent) {
    QByteArray modele = QFile::encodeName(parent + QLatin1Char('/') + QLatin1String(kPrefixe)) + "XXXXXX";
    // mkdtemp() writes the chosen name over the X's, so `modele` must be a modifiable buffer.
    if (!::mkdtemp(modele.data()))
        return std::nullopt;
    return QFile::decodeName(modele);
}

} // namespace DossierTemporaire

/*
 * Looks a resource up under the folder named in the environment, read at each call, or else under
 * ":/".
 */
#include "platform/Ressources.h"

#include <QDir>

namespace Ressources {

QString chemin(const QString& relatif) {
    const QString dossier = qEnvironmentVariable("CORVELUNE_RESSOURCES");
    if (!dossier.isEmpty())
        return QDir(dossier).filePath(relatif);
    return QStringLiteral(":/") + relatif;
}

} // namespace Ressources

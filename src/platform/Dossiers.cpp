#include "platform/Dossiers.h"

#include "platform/EcritureFichier.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace Dossiers {

int creerPrive(const QString& chemin) {
    if (const int erreur = EcritureFichier::creerDossier(chemin))
        return erreur;
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return 0;
}

QString programme() {
    const QString chemin =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/corvelune");
    creerPrive(chemin);
    return chemin;
}

QString ancien(const QString& nom) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + nom;
}

QString documents() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::unique_ptr<QSettings> reglages() {
    const QString chemin = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/corvelune/corvelune.conf");
    return std::make_unique<QSettings>(chemin, QSettings::IniFormat);
}

} // namespace Dossiers

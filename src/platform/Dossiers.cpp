#include "platform/Dossiers.h"

#include "platform/EcritureFichier.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace Dossiers {

bool creerPrive(const QString& chemin, int* erreur) {
    if (const int numero = EcritureFichier::creerDossier(chemin)) {
        if (erreur)
            *erreur = numero;
        return false;
    }
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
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

#include "platform/Dossiers.h"

#include "platform/EcritureFichier.h"

#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>

#include <fcntl.h>
#include <unistd.h>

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

namespace {
// The user defaults hold the chat e-mail, the followed podcasts and the radio favourites: the
// file is created 0600 in a 0700 folder before Qt writes a byte (Qt's save keeps the mode of the
// file it replaces), and a file or folder left open by an older version is tightened. Done once
// per path and process: the defaults are opened at every read.
void rendreReglagesPrives(const QString& dossier, const QString& chemin) {
    static QMutex verrou;
    static QString dejaPrive;
    const QMutexLocker garde(&verrou);
    if (dejaPrive == chemin)
        return;
    if (!creerPrive(dossier))
        return;
    const QByteArray nom = QFile::encodeName(chemin);
    const int descripteur = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descripteur >= 0)
        ::close(descripteur);
    else
        QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dejaPrive = chemin;
}

std::atomic<quint64> generation{0};

// Counts the handles let go, so that a reader keeping a setting knows when to look again. The
// count moves just before the handle writes: a reader on the same thread comes after the write.
class ReglagesSuivis : public QSettings {
public:
    using QSettings::QSettings;
    ~ReglagesSuivis() override { ++generation; }
};
} // namespace

std::unique_ptr<QSettings> reglages() {
    const QString dossier =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/corvelune");
    const QString chemin = dossier + QStringLiteral("/corvelune.conf");
    rendreReglagesPrives(dossier, chemin);
    return std::make_unique<ReglagesSuivis>(chemin, QSettings::IniFormat);
}

quint64 generationReglages() {
    return generation;
}

} // namespace Dossiers

#include "platform/Dossiers.h"

#include "platform/EcritureFichier.h"

#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dossiers {

std::optional<Mefiance> rendrePrive(const QString& chemin) {
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat etat {};
    if (::stat(nom.constData(), &etat) != 0)
        return std::nullopt;
    Mefiance mefiance{chemin, S_ISDIR(etat.st_mode)};
    if (etat.st_uid != ::geteuid())
        return mefiance;
    const mode_t prive = mefiance.dossier ? 0700 : 0600;
    if ((etat.st_mode & 07777) != prive) {
        // Judged by the mode the change leaves, not by its answer: some file systems accept it
        // and keep their own.
        ::chmod(nom.constData(), prive);
        if (::stat(nom.constData(), &etat) != 0)
            return std::nullopt;
    }
    if ((etat.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::nullopt;
    mefiance.raison = Mefiance::Raison::NonPrive;
    return mefiance;
}

bool creerPrive(const QString& chemin, int* erreur) {
    int numero = EcritureFichier::creerDossier(chemin);
    if (!numero && rendrePrive(chemin))
        numero = EPERM;
    if (numero && erreur)
        *erreur = numero;
    return numero == 0;
}

namespace {
QString dossierProgramme() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/corvelune");
}

QString dossierReglages() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/corvelune");
}
} // namespace

QString programme() {
    const QString chemin = dossierProgramme();
    creerPrive(chemin);
    return chemin;
}

std::optional<Mefiance> verifierConfiance() {
    const struct {
        QString dossier;
        const char* fichier;
        bool reglages;
    } lieux[] = {{dossierReglages(), "/corvelune.conf", true}, {dossierProgramme(), "/configuration.json", false}};
    for (const auto& lieu : lieux) {
        // The folder first: a file in another account's folder may be swapped at any time.
        for (const QString& chemin : {lieu.dossier, lieu.dossier + QLatin1String(lieu.fichier)}) {
            if (auto mefiance = rendrePrive(chemin)) {
                mefiance->reglages = lieu.reglages;
                return mefiance;
            }
        }
    }
    return std::nullopt;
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
        rendrePrive(chemin);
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
    const QString dossier = dossierReglages();
    const QString chemin = dossier + QStringLiteral("/corvelune.conf");
    rendreReglagesPrives(dossier, chemin);
    return std::make_unique<ReglagesSuivis>(chemin, QSettings::IniFormat);
}

quint64 generationReglages() {
    return generation;
}

} // namespace Dossiers

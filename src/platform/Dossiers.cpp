#include "platform/Dossiers.h"

#include "platform/EcritureFichier.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace Dossiers {

namespace {
// Tests: the folder standing in for a volume that keeps no permissions, and what it shows.
QString& racineSansDroits() {
    static QString racine;
    return racine;
}

VolumeSimule& volumeSimule() {
    static VolumeSimule volume;
    return volume;
}

bool simule(const QString& chemin) {
    const QString& racine = racineSansDroits();
    return !racine.isEmpty() && (chemin == racine || chemin.startsWith(racine + QLatin1Char('/')));
}

bool lireEtat(const QString& chemin, struct stat& etat) {
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return false;
    if (simule(chemin)) {
        const VolumeSimule& volume = volumeSimule();
        etat.st_mode = (etat.st_mode & S_IFMT) | (S_ISDIR(etat.st_mode) ? volume.modeDossiers : volume.modeFichiers);
        if (volume.proprietaire >= 0)
            etat.st_uid = uid_t(volume.proprietaire);
    }
    return true;
}

void changerMode(const QString& chemin, mode_t mode) {
    if (!simule(chemin))
        ::chmod(QFile::encodeName(chemin).constData(), mode);
}

// FAT, exFAT and NTFS volumes (USB drives, data partitions shared with Windows) and SMB shares
// show every file with the mode the mount gives and drop or refuse a change of it. FUSE serves
// exFAT and NTFS: one of its volumes that keeps modes (sshfs) lets the change hold and is never
// asked.
bool volumeSansDroits(const QString& chemin) {
    if (simule(chemin))
        return true;
    struct statfs volume {};
    if (::statfs(QFile::encodeName(chemin).constData(), &volume) != 0)
        return false;
    constexpr unsigned long kNtfs = 0x5346544e, kNtfs3 = 0x7366746e;
    switch (static_cast<unsigned long>(volume.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case kNtfs:
    case kNtfs3:
    case FUSE_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// The one rule of trust. `rendrePrive`: the mode is first made private (0700 or 0600).
std::optional<Mefiance> juger(const QString& chemin, bool rendrePrive) {
    struct stat etat {};
    if (!lireEtat(chemin, etat))
        return std::nullopt;
    Mefiance mefiance{chemin, S_ISDIR(etat.st_mode)};
    if (etat.st_uid != ::geteuid())
        return mefiance;
    const mode_t prive = mefiance.dossier ? 0700 : 0600;
    if (rendrePrive && (etat.st_mode & 07777) != prive) {
        // Judged by the mode the change leaves, not by its answer: some file systems accept it
        // and keep their own.
        changerMode(chemin, prive);
        if (!lireEtat(chemin, etat))
            return std::nullopt;
    }
    if ((etat.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::nullopt;
    // The user's own, on a disk that cannot shut other accounts out whatever is done: the user
    // chose to keep the data there, and is told once at start rather than locked out.
    if (volumeSansDroits(chemin))
        return std::nullopt;
    mefiance.raison = Mefiance::Raison::NonPrive;
    return mefiance;
}
} // namespace

std::optional<Mefiance> rendrePrive(const QString& chemin) {
    return juger(chemin, true);
}

std::optional<Mefiance> examiner(const QString& chemin) {
    return juger(chemin, false);
}

void simulerVolumeSansDroits(const QString& racine, VolumeSimule volume) {
    racineSansDroits() = racine;
    volumeSimule() = volume;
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
        // Made now when missing, so that a folder the volume gives to another account (one
        // mounted for another user) is named as such rather than failing later as unwritable.
        // One that cannot be made is said by the first write.
        EcritureFichier::creerDossier(lieu.dossier);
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

namespace {
// What the accounts of one class (the group's members, or everyone else: an account is in one
// of them only) can do with the files of a folder. A file is read or rewritten only by someone
// who may enter its folder; one who may also write the folder can put a file of theirs in place.
void jugerClasse(int decalage, mode_t dossier, const QList<mode_t>& fichiers, DossierOuvert& ouvert) {
    const auto permis = [decalage](mode_t mode, mode_t droit) { return (mode & (droit << decalage)) != 0; };
    if (!permis(dossier, S_IXOTH))
        return;
    ouvert.modification = ouvert.modification || permis(dossier, S_IWOTH);
    for (const mode_t fichier : fichiers) {
        ouvert.lecture = ouvert.lecture || permis(fichier, S_IROTH);
        ouvert.modification = ouvert.modification || permis(fichier, S_IWOTH);
    }
}
} // namespace

QList<DossierOuvert> dossiersSansProtection() {
    // The private files of each folder, each written 0600 by its owner: the user defaults (the
    // chat e-mail, podcasts, favourites); the settings file with the password hash and the ones
    // set aside when refused (Reglages), the chat session's token (TrousseauChat).
    const struct {
        QString dossier;
        QStringList fichiers;
    } lieux[] = {
        {dossierReglages(), {QStringLiteral("corvelune.conf")}},
        {dossierProgramme(),
         {QStringLiteral("configuration.json"), QStringLiteral("configuration-refusee-*.json"),
          QStringLiteral(".session-chat")}},
    };
    QList<DossierOuvert> ouverts;
    for (const auto& lieu : lieux) {
        struct stat dossier {};
        if (!lireEtat(lieu.dossier, dossier) || !S_ISDIR(dossier.st_mode) || !volumeSansDroits(lieu.dossier))
            continue;
        QList<mode_t> fichiers;
        const QStringList noms = QDir(lieu.dossier).entryList(lieu.fichiers, QDir::Files | QDir::Hidden);
        for (const QString& nom : noms) {
            struct stat fichier {};
            if (lireEtat(lieu.dossier + QLatin1Char('/') + nom, fichier) && S_ISREG(fichier.st_mode))
                fichiers << fichier.st_mode;
        }
        DossierOuvert ouvert{lieu.dossier};
        for (const int decalage : {3, 0})
            jugerClasse(decalage, dossier.st_mode, fichiers, ouvert);
        if (ouvert.lecture || ouvert.modification)
            ouverts << ouvert;
    }
    return ouverts;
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

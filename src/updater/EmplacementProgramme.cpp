#include "updater/EmplacementProgramme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <sys/stat.h>

namespace EmplacementProgramme {

namespace {
constexpr qint64 kTailleManifesteMax = 64 * 1024;
constexpr qint64 kReponseVersionMax = 256;
} // namespace

std::optional<Manifeste> lireManifeste(const QString& dossier) {
    QFile fichier(dossier + QStringLiteral("/manifest.json"));
    if (QFileInfo(fichier.fileName()).isSymLink() || !fichier.open(QIODevice::ReadOnly) ||
        fichier.size() > kTailleManifesteMax)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(fichier.read(kTailleManifesteMax));
    const QJsonValue identifiant = document.object().value(QLatin1String("identifiant"));
    const QJsonValue version = document.object().value(QLatin1String("version"));
    if (!document.isObject() || !identifiant.isString() || !version.isString())
        return std::nullopt;
    return Manifeste{identifiant.toString(), version.toString()};
}

std::optional<QString> dossierInstallation(const QString& executable, const QString& identifiant) {
    const QString reel = QFileInfo(executable).canonicalFilePath();
    const QString suffixe = QStringLiteral("/bin/corvelune");
    if (identifiant.isEmpty() || !reel.endsWith(suffixe))
        return std::nullopt;
    const QString dossier = reel.chopped(suffixe.size());
    if (dossier.isEmpty())
        return std::nullopt;
    const auto manifeste = lireManifeste(dossier);
    if (!manifeste || manifeste->identifiant != identifiant)
        return std::nullopt;
    return dossier;
}

bool contenuConforme(const QString& dossier, const QString& version, const QString& identifiant) {
    const auto manifeste = lireManifeste(dossier);
    if (!manifeste || manifeste->version != version || manifeste->identifiant != identifiant)
        return false;
    struct stat etat {};
    if (::lstat(QFile::encodeName(dossier + QStringLiteral("/bin/corvelune")).constData(), &etat) != 0)
        return false;
    return S_ISREG(etat.st_mode) && (etat.st_mode & S_IXUSR);
}

bool demarreIci(const QString& dossier, const QString& version, int delaiMs) {
    QProcess programme;
    programme.setProgram(dossier + QStringLiteral("/bin/corvelune"));
    programme.setArguments({QStringLiteral("--version")});
    programme.setWorkingDirectory(dossier);
    programme.setStandardInputFile(QProcess::nullDevice());
    programme.setProcessChannelMode(QProcess::SeparateChannels);
    programme.setStandardErrorFile(QProcess::nullDevice());
    programme.start(QIODevice::ReadOnly);
    if (!programme.waitForStarted(delaiMs))
        return false;
    if (!programme.waitForFinished(delaiMs)) {
        programme.kill();
        programme.waitForFinished(1000);
        return false;
    }
    const QByteArray reponse = programme.read(kReponseVersionMax);
    return programme.exitStatus() == QProcess::NormalExit && programme.exitCode() == 0 &&
           QString::fromUtf8(reponse).trimmed() == QStringLiteral("corvelune ") + version;
}

} // namespace EmplacementProgramme

#pragma once

#include "platform/RequeteReseau.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Where the tools come from: each download with the address of the SHA-256 sums its publisher
// issues in the same release. ffprobe's address may be ffmpeg's (one archive holds both).
struct AdressesOutils {
    QUrl ytdlp, sommesYtdlp;
    QUrl ffmpeg, sommesFfmpeg;
    QUrl ffprobe, sommesFfprobe;

    // The addresses this program was built with.
    static AdressesOutils compilees();
};

// The archive of the tools carried with the program's data, when this build installs one.
std::optional<QString> archiveOutilsIntegree();

// Fetching, verifying and putting in place yt-dlp, ffmpeg and ffprobe, and the engine's own
// update, all without ever leaving an unchecked file executable. Network on this thread,
// unpacking and the engine's process on the pool; every `fin` comes back on this thread, once,
// and never after this object is gone. A failure carries the user's sentence.
class InstallationOutils : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallationOutils)

public:
    using Fin = std::function<void(std::optional<QString> erreur)>;

    explicit InstallationOutils(AdressesOutils adresses, QObject* parent = nullptr);
    ~InstallationOutils() override;

    AdressesOutils adresses;
    QString dossier;               // the tools folder
    QStringList candidatsFfmpeg;   // where an ffmpeg folder counts as present
    int delaiInactiviteMs = 60000; // a transfer that stalls this long fails
    qint64 tailleMax = qint64(1) << 30;
    // Step texts for the status line ("Installation de yt-dlp…").
    std::function<void(const QString&)> etape;

    // Downloads what is missing (everything with `forcer`), in the order yt-dlp, ffmpeg, ffprobe;
    // what was installed before a failure stays. Success means the tools are ready.
    void installerOutils(bool forcer, Fin fin);

    // Downloads `adresse` into `destination` through a temporary file in the same folder; the
    // sums are fetched alongside and the file's digest must match the entry of the address's file
    // name (both fetched once more on a mismatch: a "latest" release can move in between). Then
    // `mode` is set and the file renamed over `destination`; a failure leaves nothing of it, and
    // what a killed earlier run left of it is removed first.
    void telechargerOutil(const QUrl& adresse, const QUrl& adresseSommes, const QString& destination,
                          const QString& nomOutil, bool executable, Fin fin);

    // Puts the archive's tools in place (those already executable are kept unless `forcer`).
    void extraireOutilsIntegres(const QString& archive, bool forcer, Fin fin);

    // The engine's "-U" on a copy of the verified engine; a changed copy replaces the engine only
    // when its digest is the published one. `sortie` receives the engine's words (manual update).
    struct ResultatMoteur {
        int statut = -1;
        QString sortie;
        std::optional<QString> erreurVerification;
    };
    void mettreAJourMoteur(std::function<void(ResultatMoteur)> fin);

private:
    struct Transfert;
    void recuperer(const QUrl& adresse, qint64 tailleMax, std::function<bool(const char*, qint64)> recevoir,
                   std::function<void(std::optional<QString>)> fin);
    RequeteReseau::Limites limitesDe(qint64 maximum) const;
    void essayerOutil(std::shared_ptr<Transfert> transfert);
    // Once both the sums and the file's digest are in.
    void conclureOutil(std::shared_ptr<Transfert> transfert);
    void installerFfmpeg(bool forcer, Fin fin);
    void verifierFichier(const QString& chemin, const QUrl& adresseSommes, const QString& nomAsset, bool secondEssai,
                         std::function<void(bool conforme, std::optional<QString> erreur)> fin);

    QNetworkAccessManager* m_reseau;
};

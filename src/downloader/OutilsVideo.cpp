/*
 * Looks the tools up on disk at every call; nothing is cached, so a tool just installed or removed
 * counts at once.
 */
#include "downloader/OutilsVideo.h"

#include "platform/Dossiers.h"

#include <QFileInfo>

QString dossierOutils() {
    return Dossiers::programme() + QStringLiteral("/outils");
}

bool estExecutable(const QString& chemin) {
    const QFileInfo info(chemin);
    return info.isFile() && info.isExecutable();
}

QStringList candidatsFfmpeg() {
    return {dossierOutils(), QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
}

std::optional<QString> dossierFfmpeg(const QStringList& candidats) {
    // Both tools must sit in the same folder: ffmpeg in one candidate and ffprobe in another make
    // no match.
    for (const QString& dossier : candidats)
        if (estExecutable(dossier + QStringLiteral("/ffmpeg")) && estExecutable(dossier + QStringLiteral("/ffprobe")))
            return dossier;
    return std::nullopt;
}

bool outilsPrets(const QStringList& candidats) {
    return estExecutable(dossierOutils() + QStringLiteral("/yt-dlp")) && dossierFfmpeg(candidats).has_value();
}

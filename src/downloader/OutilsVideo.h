#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the downloader keeps and looks for yt-dlp, ffmpeg and ffprobe.

// The program's own tools folder: "<program folder>/outils" (not created here).
QString dossierOutils();

// A regular file the current user may run (a folder never counts).
bool estExecutable(const QString& chemin);

// The folders searched for ffmpeg and ffprobe, in order: the tools folder, Debian's /usr/bin,
// then /usr/local/bin.
QStringList candidatsFfmpeg();

// The first of `candidats` holding both an executable "ffmpeg" and an executable "ffprobe".
std::optional<QString> dossierFfmpeg(const QStringList& candidats = candidatsFfmpeg());

// yt-dlp executable in the tools folder and an ffmpeg folder found.
bool outilsPrets(const QStringList& candidats = candidatsFfmpeg());

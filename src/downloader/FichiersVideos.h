#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// The output folder and what is in it: the media files the list shows, and the partial files a
// download leaves behind.

// "Documents/corvelune vidéos", computed at every use (not created here).
QString dossierVideos();

// One media file of the list.
struct FichierVideo {
    QString chemin;
    QDateTime date; // last modified
    qint64 taille = 0;
};

// The media files of `dossier` (hidden entries skipped, extensions compared lowercased), newest
// first. A folder that cannot be read gives an empty list.
QList<FichierVideo> listerFichiersVideos(const QString& dossier);

// "Name — vidéo MP4, 12,5 Mo": the name without its last extension, the kind, the extension in
// capitals and the size.
// `locale` writes the number (the interface language's, read once by the caller for a whole list).
QString libelleFichier(const FichierVideo& fichier, const QLocale& locale);
QString libelleFichier(const FichierVideo& fichier);

// A file size in decimal units, written in the interface language ("512 octets", "12 Ko",
// "1,5 Mo", "2,25 Go").
QString formaterTaille(qint64 octets, const QLocale& locale);

// Every entry of the folder (hidden ones included) with its modification time, taken when a job
// starts so that its end removes only the partial files this job made.
using InstantaneDossier = QHash<QString, QDateTime>;
InstantaneDossier instantaneDossier(const QString& dossier);

// A name yt-dlp gives a file it has not finished: ".part" or ".ytdl" at the end, ".part-Frag"
// and digits at the end, or ".temp." just before the extension.
bool estFichierPartiel(const QString& nom);

// The partial files of `apres` to remove: absent from `avant` or modified since, and modified
// less than 6 hours before `maintenant`.
QStringList fichiersPartielsASupprimer(const InstantaneDossier& avant, const InstantaneDossier& apres,
                                       const QDateTime& maintenant);

// Removes this job's partial files from `dossier` (failures ignored).
void nettoyerFichiersPartiels(const QString& dossier, const InstantaneDossier& avant);

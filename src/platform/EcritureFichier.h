#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// File writes that keep the system's reason when they fail. Each returns 0 on success, otherwise
// the errno of the call that failed (ENOSPC, EROFS, EACCES...); phraseErreurSysteme turns it
// into a sentence for the user. Qt's own writers lose it after a short write ("Unknown error").
//
//     if (const int erreur = EcritureFichier::ajouter(chemin, ligne))
//         signaler(phraseErreurSysteme(erreur));
namespace EcritureFichier {
enum class Droits {
    Usuels, // a new file gets the user's usual rights (0666 less the umask), an existing one keeps its own
    Prives, // 0600, set before any byte is written
};

// The whole buffer to an open file, across short writes; the errno of the write that failed, or 0.
int toutEcrire(int fd, const char* octets, qint64 taille);

// Creates a folder and its missing parents; 0 when it is a folder afterwards.
int creerDossier(const QString& chemin);

// Appends to a journal file, creating it when missing. A file that does not end with a line feed
// gets one first, so that a line cut by an earlier failure stays on its own. When the append
// fails, the file is cut back to its size before the call: no half line is left behind.
int ajouter(const QString& chemin, const QByteArray& octets, Droits droits = Droits::Usuels);

// Replaces the file in one step: written beside it, flushed to disk, then renamed over it, so a
// failure leaves the previous file whole. A link is followed: its target is replaced.
int remplacer(const QString& chemin, const QByteArray& octets, Droits droits = Droits::Usuels);

// The user defaults' file. Qt writes it beside and renames, but a write cut short by a full disk
// is committed as if whole, and no reason is kept. So the room is tried first: `place` writes a
// file of the settings' size plus `ajout` bytes beside them, flushes and removes it, and gives
// 0 or the reason it could not (nothing of the settings is touched). `enregistrer` then writes
// the settings now: 0, or the reason learnt the same way when Qt reports a failure.
int place(const QSettings& reglages, qint64 ajout);
int enregistrer(QSettings& reglages);
} // namespace EcritureFichier

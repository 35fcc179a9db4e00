#pragma once

#include <QString>

class QSettings;

// The system's reason for a failed file operation, as a sentence in the interface language:
// the common causes a user can act on are translated, any other falls back to the system's
// own text. `numero` is the errno kept from the call that failed.
//
//     traduire("Le fichier %@ n’a pas pu être écrit. %@", {chemin, phraseErreurSysteme(ENOSPC)})
//     // → "… n’a pas pu être écrit. Le disque est plein."
QString phraseErreurSysteme(int numero);

// Stores one user default and writes it now, once the disk was seen to have room for it. When it
// cannot be written, says so once, as the settings file does (the alert "Sauvegarde impossible"
// with the file and the system's reason), keeps the old value (in memory too, so that no later
// save writes the refused one) and gives false: the file keeps what it held before.
bool enregistrerReglage(QSettings& reglages, const QString& cle, const QVariant& valeur);

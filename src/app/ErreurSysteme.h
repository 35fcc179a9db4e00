#pragma once

#include <QString>

// The system's reason for a failed file operation, as a sentence in the interface language:
// the common causes a user can act on are translated, any other falls back to the system's
// own text. `numero` is the errno kept from the call that failed.
//
//     traduire("Le fichier %@ n’a pas pu être écrit. %@", {chemin, phraseErreurSysteme(ENOSPC)})
//     // → "… n’a pas pu être écrit. Le disque est plein."
QString phraseErreurSysteme(int numero);

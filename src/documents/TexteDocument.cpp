/*
 * Writes waiting notes into the document's text; those past the limit are dropped, since the list
 * is cleared.
 */
#include "documents/TexteDocument.h"

#include "app/Traduction.h"

void NotesEnAttente::ecrire(QString& texte, qsizetype max) {
    for (const QString& note : std::as_const(m_notes)) {
        texte += traduire("Note : %@", {note.simplified()}) + u'\n';
        if (texte.size() > max)
            break;
    }
    m_notes.clear();
    m_taille = 0;
}

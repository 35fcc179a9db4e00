#include "documents/TexteDocument.h"

#include "app/Traduction.h"

void ecrireNotes(QString& texte, QStringList& notes, qsizetype max) {
    for (const QString& note : std::as_const(notes)) {
        texte += traduire("Note : %@", {note.simplified()}) + u'\n';
        if (texte.size() > max)
            break;
    }
    notes.clear();
}

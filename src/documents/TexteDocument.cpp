#include "documents/TexteDocument.h"

#include "app/Traduction.h"

QString ligneNote(const QString& note) {
    return traduire("Note : %@", {note.simplified()}) + u'\n';
}

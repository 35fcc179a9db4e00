/*
 * A read-only text whose keys meet ToucheFormulaire twice: event() claims them from shortcuts,
 * then keyPressEvent() runs the closures and leaves other keys to QPlainTextEdit.
 */
#include "app/widgets/TexteALire.h"

#include "app/widgets/ToucheFormulaire.h"

#include <QKeyEvent>

TexteALire::TexteALire(QWidget* parent) : TexteALire(QString(), parent) {}

TexteALire::TexteALire(const QString& texte, QWidget* parent) : QPlainTextEdit(texte, parent) {
    setReadOnly(true);
    // Read-only text loses its caret by default; the caret is what the screen reader follows.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
}

bool TexteALire::event(QEvent* evenement) {
    // Escape is claimed only when surEchap is set; otherwise a window shortcut may still have it.
    if (ToucheFormulaire::reserver(evenement, bool(surEchap)))
        return true;
    return QPlainTextEdit::event(evenement);
}

void TexteALire::keyPressEvent(QKeyEvent* evenement) {
    if (!ToucheFormulaire::traiter(evenement, surEntree, surEchap))
        QPlainTextEdit::keyPressEvent(evenement);
}

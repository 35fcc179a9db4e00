/*
 * Catches Ctrl+S in two steps: event() accepts the ShortcutOverride, so Qt sends the key on as an
 * ordinary press instead of firing a shortcut, and keyPressEvent() then runs the save callback.
 */
#include "documents/ui/TexteLu.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace {
// Other modifiers may be held as well, so Ctrl+Shift+S also matches.
bool estEnregistrer(const QKeyEvent* touche) {
    return touche->key() == Qt::Key_S && touche->modifiers().testFlag(Qt::ControlModifier);
}
} // namespace

TexteLu::TexteLu(QWidget* parent) : TexteALire(parent) {
    QFont police = font();
    police.setPointSizeF(police.pointSizeF() + 3);
    setFont(police);
    document()->setDocumentMargin(8);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

bool TexteLu::event(QEvent* evenement) {
    // Ctrl+S belongs to the text view, before any menu shortcut.
    if (evenement->type() == QEvent::ShortcutOverride && estEnregistrer(static_cast<QKeyEvent*>(evenement))) {
        evenement->accept();
        return true;
    }
    return TexteALire::event(evenement);
}

void TexteLu::keyPressEvent(QKeyEvent* evenement) {
    if (estEnregistrer(evenement)) {
        // With no callback set, the key is still consumed and doesn't reach the base class.
        if (surEnregistrer)
            surEnregistrer();
        evenement->accept();
        return;
    }
    TexteALire::keyPressEvent(evenement);
}

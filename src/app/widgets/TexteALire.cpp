#include "app/widgets/TexteALire.h"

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
    if (evenement->type() == QEvent::ShortcutOverride) {
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter ||
            (touche->key() == Qt::Key_Escape && surEchap)) {
            evenement->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(evenement);
}

void TexteALire::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) {
        evenement->accept();
        if (surEntree)
            surEntree();
        return;
    }
    if (evenement->key() == Qt::Key_Escape) {
        evenement->accept();
        if (surEchap)
            surEchap();
        return;
    }
    QPlainTextEdit::keyPressEvent(evenement);
}

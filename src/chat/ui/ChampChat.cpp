/*
 * Turns the field's Return, Escape and Tab keys into calls to its closures and leaves other keys
 * to the text editor. The three are accepted even without a closure, so they neither edit the text
 * nor reach the parent.
 */
#include "chat/ui/ChampChat.h"

#include <QApplication>
#include <QKeyEvent>

ChampChat::ChampChat(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(false);
    setMinimumHeight(54);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont police = font();
    police.setPointSizeF(QApplication::font().pointSizeF() + 2);
    setFont(police);
}

void ChampChat::keyPressEvent(QKeyEvent* evenement) {
    // The keypad's Enter also carries `KeypadModifier`; without this mask, Alt+Enter there would
    // not equal Alt and would call `surEntree`.
    const Qt::KeyboardModifiers modificateurs =
        evenement->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (evenement->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modificateurs == Qt::AltModifier) {
            textCursor().insertText(QStringLiteral("\n"));
        } else if (surEntree) {
            surEntree();
        }
        evenement->accept();
        return;
    case Qt::Key_Escape:
        if (surEchap)
            surEchap();
        evenement->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (surTab)
            surTab();
        evenement->accept();
        return;
    default:
        QPlainTextEdit::keyPressEvent(evenement);
    }
}

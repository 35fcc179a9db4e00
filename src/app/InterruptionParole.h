#pragma once

#include <QObject>

// A key press in any of our windows stops our unfinished speech, as it stops the screen
// reader's (Ctrl alone included, the screen reader's own stop key). Installed once on the
// application; it looks at key presses and never takes them.
//
// A key cancels only our speech that began before it was pressed, never the sentence the key
// itself produced: with a screen reader listening to keys, Qt's accessibility bridge holds each
// key press and release until the reader has answered, then hands the widget a copy with
// timestamp 0, often after a shortcut of that very key (run on the original) has spoken. A copy
// stops nothing: the original did when it was pressed.
class InterruptionParole : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InterruptionParole)

public:
    // Installs the filter on the running application (once).
    static void installer();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    using QObject::QObject;
    // One key press reaches the filter several times (shortcut check, the widget, its parents):
    // it stops the speech once, before the announcement it may itself cause.
    quint64 m_dernierMoment = 0;
    int m_derniereTouche = 0;
};

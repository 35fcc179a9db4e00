#pragma once

#include <QObject>

// A key press in any of our windows stops our unfinished speech, as it stops the screen
// reader's (Ctrl alone included, the screen reader's own stop key). Installed once on the
// application; it looks at key presses and never takes them.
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

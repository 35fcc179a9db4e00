#pragma once

#include <QLabel>

// The status line of a window: what the window shows and the keys it answers. The screen reader
// sees it as the window's status bar, which it reads when the user asks for it (Orca's "read
// status bar" command), never on its own at every focus, as it would read a list's long name.
class LigneEtat : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LigneEtat)

public:
    explicit LigneEtat(QWidget* parent = nullptr);
    explicit LigneEtat(const QString& texte, QWidget* parent = nullptr);
};

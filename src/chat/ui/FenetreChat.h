#pragma once

#include <QWidget>

#include <functional>

// The chat's window: closing it is refused and quits the chat (it is only hidden). The chat's
// shortcuts (Ctrl+L, Ctrl+I, Ctrl+D, Ctrl+R, Ctrl+Shift+M) are taken for the whole window before
// the list, the field or a menu keeps them.
class FenetreChat : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FenetreChat)

public:
    explicit FenetreChat(QWidget* parent = nullptr);

    // The key and its modifiers; true when the chat handled it.
    std::function<bool(int, Qt::KeyboardModifiers)> surRaccourci;
    std::function<void()> surFermeture;

    // Takes the shortcuts from this control too.
    void surveiller(QWidget* controle);
    static bool estRaccourci(int touche, Qt::KeyboardModifiers modificateurs);

protected:
    void closeEvent(QCloseEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
};

#pragma once

#include <QPlainTextEdit>

#include <functional>

// The field where a message is written, over several lines: Return sends, Alt+Return adds a
// line feed, Escape, Tab and Shift+Tab call their closures.
class ChampChat : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChampChat)

public:
    explicit ChampChat(QWidget* parent = nullptr);

    std::function<void()> surEntree;
    std::function<void()> surEchap;
    std::function<void()> surTab;

protected:
    void keyPressEvent(QKeyEvent* evenement) override;
};

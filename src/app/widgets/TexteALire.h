#pragma once

#include <QPlainTextEdit>

#include <functional>

// A long text to read: not editable, with a keyboard caret so the screen reader reads it line
// by line with the arrows; selection and copy work as usual. Return or keypad Enter (any
// modifier) call `surEntree` and never insert a line; Escape calls `surEchap` (nothing when
// empty). Tab and Shift-Tab leave the text, as in every other control.
class TexteALire : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TexteALire)

public:
    explicit TexteALire(QWidget* parent = nullptr);
    explicit TexteALire(const QString& texte, QWidget* parent = nullptr);

    std::function<void()> surEntree;
    std::function<void()> surEchap;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

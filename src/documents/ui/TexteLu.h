#pragma once

#include "app/widgets/TexteALire.h"

#include <functional>

// The reader's text view: read-only with a keyboard caret (the screen reader reads it line by
// line), a larger font, and Ctrl+S (with or without Shift) to save the text.
class TexteLu : public TexteALire {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TexteLu)

public:
    explicit TexteLu(QWidget* parent = nullptr);

    std::function<void()> surEnregistrer;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

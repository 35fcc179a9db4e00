#pragma once

#include <QCheckBox>

#include <functional>

// The checkbox of form pages: Space toggles it as usual, Return or keypad Enter (any modifier)
// call `surEntree`, Escape calls `surEchap`. Both keys are consumed even when the closure is empty.
class CaseACocher : public QCheckBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaseACocher)

public:
    explicit CaseACocher(const QString& libelle, QWidget* parent = nullptr);

    std::function<void()> surEntree;
    std::function<void()> surEchap;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

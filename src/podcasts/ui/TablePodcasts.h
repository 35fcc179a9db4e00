#pragma once

#include "app/widgets/KeyTableView.h"

#include <functional>

// The podcasts window's one list. Besides the keyboard list's own keys (Return with any modifier,
// Delete or Backspace, Escape): Ctrl with Left or Right seeks the episode, Ctrl with Up or Down
// sets the volume shared with the radio, Space pauses or resumes, Right shows a summary. Every
// other Ctrl key, and everything else, keeps the list's behaviour.
class TablePodcasts : public KeyTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TablePodcasts)

public:
    explicit TablePodcasts(QWidget* parent = nullptr);

    std::function<void(double secondes)> surDeplacer;
    std::function<void(float pas)> surVolume;
    std::function<void()> surEspace;
    std::function<void()> surResume;
    // Up, Down, Home, End and the page keys call it first; when it answers true the key is taken
    // (the rows are still coming) and the list does not move.
    std::function<bool()> surAttente;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

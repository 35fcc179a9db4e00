#pragma once

#include "app/widgets/KeyTableView.h"

#include <QFont>
#include <QSize>

#include <functional>

// The chat's message list: rows drawn as wrapped plain text (the system font 2 points larger,
// announcements in bold, one's own messages in the placeholder colour), each read by the screen
// reader as its row text; typing letters jumps to a message by its author's pseudo. Return,
// Tab and Escape call the closures below.
class TableChat : public KeyTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableChat)

public:
    explicit TableChat(QWidget* parent = nullptr);

    std::function<void()>& surEntree = onActivate;
    std::function<void()>& surTab = onTab;
    std::function<void()>& surEchap = onCancel;

    void doItemsLayout() override;
    // The width the rows are measured at: the viewport's, less the vertical scroll bar when the
    // rows are sure to need it and it is not shown yet, so that a long list is measured once
    // and not again when the bar appears.
    int largeurLignes() const;

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    struct Prevision {
        QSize vue;
        int lignes = -1;
        QFont police;
        int largeur = 0;
    };
    mutable Prevision m_largeurPrevue;
};

#include "app/widgets/Superposition.h"

#include <QApplication>
#include <QList>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {
// The windows that had the keyboard, the latest last.
QList<QPointer<QWidget>>& recentes() {
    static QList<QPointer<QWidget>> fenetres;
    return fenetres;
}

void noter(QWidget* fenetre) {
    auto& fenetres = recentes();
    fenetres.removeIf([fenetre](const QPointer<QWidget>& f) { return !f || f == fenetre; });
    fenetres << fenetre;
}

// Follows the window system's focus from the first dialog on; before it, the window active when
// that dialog opens is the one that had the keyboard last.
void suivre() {
    static bool suivi = false;
    if (std::exchange(suivi, true))
        return;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* fenetre) {
        if (!fenetre)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == fenetre)
                noter(w);
    });
}

bool candidate(const QWidget* fenetre, const QWidget* dialogue) {
    return fenetre && fenetre != dialogue && fenetre->isVisible() && !fenetre->isMinimized() &&
           fenetre->windowType() != Qt::Popup && fenetre->windowType() != Qt::ToolTip;
}

QWidget* fenetreDessous(const QWidget* dialogue) {
    QWidget* active = QApplication::activeWindow();
    if (candidate(active, dialogue))
        return active;
    const auto& fenetres = recentes();
    for (auto it = fenetres.crbegin(); it != fenetres.crend(); ++it)
        if (candidate(*it, dialogue))
            return *it;
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        if (fenetre->windowType() == Qt::Window && candidate(fenetre, dialogue))
            return fenetre;
    return nullptr;
}
} // namespace

Superposition::Superposition(QWidget* dialogue) : m_dialogue(dialogue) {
    if (!dialogue || dialogue->parentWidget())
        return;
    suivre();
    m_dessous = fenetreDessous(dialogue);
    if (!m_dessous)
        return;
    noter(m_dessous);
    dialogue->winId(); // the dialog's own platform window, to stack it
    if (QWindow* fenetre = dialogue->windowHandle(); fenetre && m_dessous->windowHandle())
        fenetre->setTransientParent(m_dessous->windowHandle());
}

Superposition::~Superposition() {
    if (!m_dialogue || m_dialogue->parentWidget())
        return;
    // Another window that took the keyboard meanwhile keeps it.
    QWidget* active = QApplication::activeWindow();
    if (active && active != m_dialogue)
        return;
    // The window below closed with its question open: the one the program still shows.
    QWidget* dessous = candidate(m_dessous, m_dialogue) ? m_dessous.data() : fenetreDessous(m_dialogue);
    if (!dessous)
        return;
    noter(dessous);
    if (QWidget* focus = dessous->focusWidget())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    dessous->activateWindow();
}

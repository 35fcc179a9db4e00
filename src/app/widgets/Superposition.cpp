#include "app/widgets/Superposition.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

void superposerALaFenetreActive(QWidget* dialogue) {
    QWidget* active = QApplication::activeWindow();
    if (!dialogue || !active || active == dialogue || dialogue->parentWidget())
        return;
    dialogue->winId(); // the dialog's own platform window, to stack it
    if (QWindow* fenetre = dialogue->windowHandle(); fenetre && active->windowHandle())
        fenetre->setTransientParent(active->windowHandle());
}

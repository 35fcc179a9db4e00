/*
 * Wraps the platform's style to adjust its palette and toolbar overflow icons.
 */
#include "app/widgets/StyleCorvelune.h"

#include "app/widgets/ContrasteTextes.h"

#include <QApplication>

void StyleCorvelune::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    // After the base call, so that it works on the colours the platform's style has set.
    ContrasteTextes::renforcer(palette);
}

QIcon StyleCorvelune::standardIcon(StandardPixmap image, const QStyleOption* option, const QWidget* widget) const {
    if (image == SP_ToolBarHorizontalExtensionButton || image == SP_ToolBarVerticalExtensionButton)
        return QIcon(standardPixmap(image, option, widget));
    return QProxyStyle::standardIcon(image, option, widget);
}

void StyleCorvelune::installer() {
    // QApplication takes ownership of the style.
    QApplication::setStyle(new StyleCorvelune);
}

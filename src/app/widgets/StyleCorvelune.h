#pragma once

#include <QProxyStyle>

// The platform's style, with two changes:
// - the menu bar's overflow arrow: every window's menu bar asks for it when it is made, and Qt
//   reads that icon's image file by asking every image-format plugin first, loading them all (and
//   their libraries) before the home list is shown. The same arrow is drawn from the style's own
//   built-in picture instead;
// - the palette, whichever the desktop gives: every text colour reads at 4.5:1 at least on what it
//   is drawn on (ContrasteTextes), for partially sighted users.
class StyleCorvelune : public QProxyStyle {
    Q_DISABLE_COPY_MOVE(StyleCorvelune)

public:
    StyleCorvelune() = default;
    using QProxyStyle::polish;
    void polish(QPalette& palette) override;
    QIcon standardIcon(StandardPixmap image, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Made the application's style; before the first window.
    static void installer();
};

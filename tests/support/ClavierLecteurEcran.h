#pragma once

#include <Qt>

// Keys as they reach the program while a screen reader listens to the keyboard: Qt's
// accessibility bridge holds each key press and release until the screen reader has answered,
// then hands the widget a copy with timestamp 0. The original press still goes through the
// shortcut check first (with its real timestamp), so a shortcut speaks before the copies of its
// own keys (the modifiers' included) arrive.
namespace ClavierLecteurEcran {
// Presses and releases `touche` with `modificateurs` on the widget that has the keyboard; the
// copies come `reponseMs` later (the screen reader's answer), the event loop turning meanwhile.
void taper(Qt::Key touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier, int reponseMs = 30);
} // namespace ClavierLecteurEcran

#pragma once

#include <functional>

class QEvent;
class QKeyEvent;

// Return, keypad Enter (any modifier) and Escape in the controls of form pages that answer them
// with closures instead of their own meaning (a check box, a text to read).
namespace ToucheFormulaire {

// Takes a shortcut override for Return or Enter, and for Escape when `echap`, so the key reaches
// the control instead of a menu item or the window's default button. True when taken.
bool reserver(QEvent* evenement, bool echap);

// Runs `surEntree` for Return or Enter, `surEchap` for Escape. True when the key was one of them:
// it is then consumed, even when the closure is empty.
bool traiter(QKeyEvent* evenement, const std::function<void()>& surEntree, const std::function<void()>& surEchap);

} // namespace ToucheFormulaire

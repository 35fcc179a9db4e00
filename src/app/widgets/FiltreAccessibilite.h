#pragma once

#include <functional>

class QWidget;

// The one accessibility update handler of the program. Every event Qt hands to the screen
// reader goes through it first, so that whatever window a tool builds:
// - no event carries the text of a password field (Qt sends each typed character in clear in
//   its text-change events): the text is replaced by as many bullets as it had characters;
// - a focus event names only the widget that has the keyboard (Qt also sends one when the
//   current row of a list without the keyboard changes, or for a widget given the focus while
//   hidden, and the screen reader then believes the focus is there); menus and popups, which
//   name their items while the keyboard stays put, are left alone;
// - a list that gets the keyboard names its current row as the focused object, so the screen
//   reader says which row is selected and not only "list with 11 items"; that row is told once
//   the work in hand is done (a view change picks its row in steps), and only the last one;
// - a field that gets the keyboard is announced before its caret and selection events (Qt sends
//   those first, and the screen reader then takes the field silently: Tab into it said nothing),
//   and a text's caret moves are passed on only while it has the keyboard (a document filled
//   just before its view takes the focus was taken silently the same way);
// - a window hidden and shown again at once, which keeps the window system's focus, is made
//   Qt's active window again (Qt leaves it inactive, and the screen reader then finds no active
//   window and says nothing in it).
// Installing it also gives one-line fields an interface of ours that the screen reader reads
// whole (ChampAccessible), and plain widgets shown as windows the window role ("frame") where Qt
// gives them none ("filler").
// The handler chains whatever handler was installed before it (the test recorder) or, with none,
// the platform's bridge to the accessibility bus.
class FiltreAccessibilite {
public:
    // Installs the handler once; calling it again does nothing.
    static void installer();
    // Puts the previous handler back (tests that show what happens without it).
    static void retirer();
    static bool estInstalle();
    // Runs `changement`, which puts a text in `champ` that the window then says itself, in words
    // (a recalled calculation is "2 plus 3"): the screen reader is not told of that text, or it
    // would read it too ("2+3").
    static void changerTexteSansEcho(QWidget* champ, const std::function<void()>& changement);
    // Tells now the list row that waits for the work in hand to end (tests read what was told).
    static void envoyerEnAttente();
    // Menus name their own items while the keyboard stays where it was, and a completion list in
    // a popup keeps the keyboard in its field: their focus events stay as Qt sends them.
    static bool gereSonFocus(const QWidget* widget);
};

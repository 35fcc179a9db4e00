#pragma once

#include <QStringList>

class QWidget;

// Checks that a shown window is keyboard complete, as every window of the program must be:
// - the initial focus is on `focusAttendu` (or, when null, on some control of the window);
// - every visible, enabled control that Tab can reach has a name for the screen reader (its
//   accessible name, its own text, a label whose buddy it is, or, for a list, text on every row);
// - Tab, then Shift-Tab, visit every such control and come back to the first, never leaving
//   the window and never stuck on one control;
// - no name or description is longer than kLongueurNomMax: the screen reader reads them at
//   every focus, so instructions there are heard again and again;
// - every text shown (labels, buttons and boxes, fields and their hints, lists, text views and
//   their selection) reads at 4.5:1 at least on what it is drawn on, in the active and the
//   inactive colours, for partially sighted users;
// - what the screen reader was told (EnregistreurAccessibilite, since the last reset of the test
//   environment, the audit's own keys included): a list that gets the focus, by Tab or when the
//   window opens, names its current row; no focus event names a control without the keyboard;
//   no event carries text typed in a password field (the audit types a probe into each one,
//   then puts its text back).
// Returns one English line per problem; empty when the window passes.
//
//     const QStringList problemes = AuditAccessibilite::auditer(fenetre, champNom);
//     QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join('\n')));
//
// Tab is pressed for real: controls that give Tab their own meaning (a list with onTab) take
// part as they would for the user. The focus is put back on its first control at the end.
class AuditAccessibilite {
public:
    static constexpr qsizetype kLongueurNomMax = 60;

    static QStringList auditer(QWidget* fenetre, QWidget* focusAttendu = nullptr);
    // The controls Tab should reach, in focus-chain order.
    static QList<QWidget*> controlesFocalisables(QWidget* fenetre);
    // The name the screen reader gives a control (empty when it has none).
    static QString nomAccessible(QWidget* controle);
    // A readable description of a control for problem lines.
    static QString decrire(QWidget* controle);
};

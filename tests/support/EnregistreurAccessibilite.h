#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>

// One event as the screen reader receives it, after the program's own accessibility handler.
struct EvenementAccessible {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QPointer<QObject> objet;
    QString description;     // class, object name and accessible name when the event came
    int enfant = -1;         // the row or item named by the event; -1 for the object itself
    QString texte;           // the text inserted, removed or set, or the new value
    bool secret = false;     // the object was a password field
    bool aLeClavier = false; // the object was the widget with the keyboard focus
};

// Keeps every accessibility event Qt hands to a screen reader, in order, so a test can assert
// what Orca would be told. Installed once by the windowed test main, under the program's own
// accessibility handler and with accessibility switched on (offscreen, Qt sends nothing
// otherwise); emptied by EnvironnementTest::reinitialiser(). Reading it first tells what the
// program's handler keeps until the work in hand is done (a list's current row), as the event
// loop would once the key has been handled.
//
//     const qsizetype debut = EnregistreurAccessibilite::taille();
//     QTest::keyClicks(champ, "1+1");
//     for (const auto& e : EnregistreurAccessibilite::depuis(debut)) ...
class EnregistreurAccessibilite {
public:
    static void installer();
    static const QList<EvenementAccessible>& evenements();
    static qsizetype taille();
    static QList<EvenementAccessible> depuis(qsizetype debut);
    static void vider();
    // The rows of `liste` that focus events named since `debut`, by their accessible names, in order.
    static QStringList lignesNommees(QObject* liste, qsizetype debut);
    // What the screen reader says of `fenetre` when it opens, as Orca 43 reads a dialog: its name,
    // its loose texts (labels tied to no control, shown, not repeating the name) of three words
    // or more, then its description.
    static QStringList lectureFenetre(QWidget* fenetre);
    // One readable line for problem reports.
    static QString decrire(const EvenementAccessible& evenement);
};

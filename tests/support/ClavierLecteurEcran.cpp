/*
 * Plays one keystroke in two stages. The shortcut checks are sent at once, modifiers first, while
 * the presses and releases are only queued; after the wait, during which the event loop runs, the
 * queue is delivered to whatever then has the keyboard.
 */
#include "support/ClavierLecteurEcran.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

// Exported by QtGui but declared in no public header, hence this declaration; it must match Qt's
// own signature or the link fails.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace ClavierLecteurEcran {

namespace {
// Raised before each check, across calls too, so checks carry growing non-zero times while the
// copies keep the default 0.
ulong g_moment = 100000;

struct Copie {
    QEvent::Type type;
    int touche;
    Qt::KeyboardModifiers modificateurs;
    QString texte;
};

QObject* cible() {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}
} // namespace

void taper(Qt::Key touche, Qt::KeyboardModifiers modificateurs, int reponseMs) {
    QList<Copie> copies;
    QList<Copie> relachements;
    Qt::KeyboardModifiers tenus;
    const QList<std::pair<Qt::KeyboardModifier, Qt::Key>> modifs{
        {Qt::ControlModifier, Qt::Key_Control}, {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
    // The modifiers first: each goes through the shortcut check, its press is held by the bridge.
    for (const auto& [modificateur, cle] : modifs) {
        if (!(modificateurs & modificateur))
            continue;
        tenus |= modificateur;
        if (QObject* o = cible())
            qt_sendShortcutOverrideEvent(o, ++g_moment, cle, tenus, QString(), false, 1);
        copies.append({QEvent::KeyPress, cle, tenus, QString()});
        // Prepending reverses the order: Ctrl+Shift+N releases N, then Shift with Ctrl still held,
        // then Ctrl with nothing held.
        relachements.prepend({QEvent::KeyRelease, cle, tenus & ~modificateur, QString()});
    }
    const QString texte =
        (modificateurs & ~Qt::ShiftModifier) || touche > 0xff ? QString() : QString(QChar(touche)).toLower();
    bool prisParRaccourci = false;
    if (QObject* o = cible())
        prisParRaccourci = qt_sendShortcutOverrideEvent(o, ++g_moment, touche, modificateurs, texte, false, 1);
    // A key taken by a shortcut has no press copy, but its release still comes.
    if (!prisParRaccourci)
        copies.append({QEvent::KeyPress, touche, modificateurs, texte});
    relachements.prepend({QEvent::KeyRelease, touche, modificateurs, texte});
    // The screen reader answers; then the widget with the keyboard gets the copies.
    if (reponseMs > 0)
        QTest::qWait(reponseMs);
    for (const QList<Copie>* liste : {&copies, &relachements}) {
        for (const Copie& copie : *liste) {
            // Looked up for each copy, since a shortcut or an earlier copy may have moved the
            // focus or closed the window.
            QPointer<QObject> o(cible());
            if (!o)
                continue;
            QKeyEvent evenement(copie.type, copie.touche, copie.modificateurs, copie.texte);
            QCoreApplication::sendEvent(o, &evenement);
        }
    }
}

} // namespace ClavierLecteurEcran

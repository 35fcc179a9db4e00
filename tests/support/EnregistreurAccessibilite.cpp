/*
 * Appends the accessibility events that reach its handler to one list shared by the whole process,
 * and answers a test's questions from it. The handler copies what it needs while the event is
 * being delivered, so an entry keeps its text after the widget has changed or gone. The readers
 * first have FiltreAccessibilite send what it still holds, then look at the list. A position taken
 * from taille() keeps its meaning until vider() empties the list. The window reading works apart
 * from the list, on the live accessibility tree.
 */
#include "support/EnregistreurAccessibilite.h"

#include "app/widgets/FiltreAccessibilite.h"
#include "support/AuditAccessibilite.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {
// Built on first use, so the handler and the readers can share it whatever the order of static
// initialisation. There is no lock: events and reads must come from the same thread.
QList<EvenementAccessible>& journal() {
    static QList<EvenementAccessible> evenements;
    return evenements;
}

// The event's type decides which subclass it is cast to, so a new case must cast to the class Qt
// uses for that type. Types not listed are still recorded, with an empty text.
QString texteDe(QAccessibleEvent* evenement) {
    switch (evenement->type()) {
    case QAccessible::TextInserted:
        return static_cast<QAccessibleTextInsertEvent*>(evenement)->textInserted();
    case QAccessible::TextRemoved:
        return static_cast<QAccessibleTextRemoveEvent*>(evenement)->textRemoved();
    // Both sides are kept in one string: replacing "12" with "15" gives "12|15".
    case QAccessible::TextUpdated: {
        auto* maj = static_cast<QAccessibleTextUpdateEvent*>(evenement);
        return maj->textRemoved() + QLatin1Char('|') + maj->textInserted();
    }
    case QAccessible::ValueChanged:
        return static_cast<QAccessibleValueChangeEvent*>(evenement)->value().toString();
    case QAccessible::StateChanged: {
        // The checked state, as the screen reader reads it from the object once told.
        auto* etat = static_cast<QAccessibleStateChangeEvent*>(evenement);
        // The event tells which states changed, not their new values, hence the read from the
        // interface. A change of some other state leaves the text empty.
        QAccessibleInterface* interface = evenement->accessibleInterface();
        if (!etat->changedStates().checked || !interface)
            return QString();
        return interface->state().checked ? QStringLiteral("checked") : QStringLiteral("not checked");
    }
    default:
        return QString();
    }
}

// The event lives no longer than this call, so everything is copied out of it here.
void enregistrer(QAccessibleEvent* evenement) {
    EvenementAccessible e;
    e.type = evenement->type();
    e.objet = evenement->object();
    e.enfant = evenement->child();
    if (!evenement->object() && evenement->accessibleInterface()) {
        // An event made for a row's own interface: the row within its list.
        QAccessibleInterface* ligne = evenement->accessibleInterface();
        // The third row of a list is recorded as the list with enfant 2, the same form as an event
        // sent on the list itself. Without a parent, the values taken from the event stand.
        if (QAccessibleInterface* parent = ligne->parent()) {
            e.objet = parent->object();
            e.enfant = parent->indexOfChild(ligne);
        }
    }
    e.texte = texteDe(evenement);
    if (auto* widget = qobject_cast<QWidget*>(evenement->object())) {
        e.description = AuditAccessibilite::decrire(widget);
        // Worked out now, since the focus may have moved by the time a test reads the entry.
        e.aLeClavier = widget == QApplication::focusWidget() || FiltreAccessibilite::gereSonFocus(widget);
        // Any echo mode but Normal counts, so a field that shows nothing at all is secret too.
        if (auto* champ = qobject_cast<QLineEdit*>(widget))
            e.secret = champ->echoMode() != QLineEdit::Normal;
    } else if (evenement->object()) {
        e.description = QString::fromLatin1(evenement->object()->metaObject()->className());
    }
    journal() << e;
}
} // namespace

// Must run once the application object exists: before that there is no platform integration,
// accessibility would not be switched on, and the flag would make a later call return at once.
void EnregistreurAccessibilite::installer() {
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    // Qt holds one update handler at a time. The recorder goes in first so that the program's
    // handler, installed next, sits above it.
    QAccessible::installUpdateHandler(&enregistrer);
    FiltreAccessibilite::installer();
    // Without an assistive technology on the bus Qt sends no event at all: act as if one listened.
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* pont = integration->accessibility())
            pont->setActive(true);
}

// The reference is to the live list: it grows with later events and vider() empties it. Don't let
// events run while iterating over it.
const QList<EvenementAccessible>& EnregistreurAccessibilite::evenements() {
    FiltreAccessibilite::envoyerEnAttente();
    return journal();
}

qsizetype EnregistreurAccessibilite::taille() {
    // Without this, an event caused by earlier work could arrive after the count and pass for a
    // result of what the test does next.
    FiltreAccessibilite::envoyerEnAttente();
    return journal().size();
}

QList<EvenementAccessible> EnregistreurAccessibilite::depuis(qsizetype debut) {
    FiltreAccessibilite::envoyerEnAttente();
    // Out-of-range starts are clamped: with 5 events, 3 gives the last two, 9 gives none and -1
    // gives all five.
    return journal().mid(qBound<qsizetype>(0, debut, journal().size()));
}

void EnregistreurAccessibilite::vider() {
    // Sent before clearing, so that held events go with the old ones instead of turning up in the
    // emptied list.
    FiltreAccessibilite::envoyerEnAttente();
    journal().clear();
}

// Names are read from the list as it is now, not as it was at each event, so call this before its
// rows change. A row focused twice appears twice, and a list without an interface gives no names.
QStringList EnregistreurAccessibilite::lignesNommees(QObject* liste, qsizetype debut) {
    QStringList noms;
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(liste);
    for (const EvenementAccessible& e : depuis(debut))
        if (e.type == QAccessible::Focus && e.objet == liste && e.enfant >= 0 && interface)
            if (QAccessibleInterface* ligne = interface->child(e.enfant))
                noms << ligne->text(QAccessible::Name);
    return noms;
}

namespace {
// Walks the tree depth first, so texts come out in child order. The window's name is passed down
// unchanged, while the parent's name is read afresh at each level.
void textesLibres(QAccessibleInterface* interface, const QString& nomRacine, QStringList& textes) {
    static const QList<QAccessible::Role> sautes{QAccessible::ComboBox,  QAccessible::List,    QAccessible::MenuBar,
                                                 QAccessible::PopupMenu, QAccessible::Table,   QAccessible::Tree,
                                                 QAccessible::ScrollBar, QAccessible::Splitter};
    for (int i = 0; i < interface->childCount(); ++i) {
        // Skipping a child skips all that is below it: the rows of a list or the contents of a
        // hidden panel are not loose texts.
        QAccessibleInterface* enfant = interface->child(i);
        if (!enfant || enfant->state().invisible || sautes.contains(enfant->role()))
            continue;
        if (enfant->role() == QAccessible::StaticText && enfant->relations().isEmpty()) {
            const QString texte = enfant->text(QAccessible::Name);
            const QString nomParent = interface->text(QAccessible::Name);
            // In a window named "Delete the file now?", a label "Delete the file" is left out as
            // part of the name, and "Page 2" as too short. A text found twice is kept once.
            if (!texte.isEmpty() && texte != nomRacine && texte != nomParent &&
                texte.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 3 && !nomRacine.contains(texte) &&
                !textes.contains(texte))
                textes << texte;
        }
        textesLibres(enfant, nomRacine, textes);
    }
}
} // namespace

QStringList EnregistreurAccessibilite::lectureFenetre(QWidget* fenetre) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(fenetre);
    if (!interface)
        return {};
    const QString nom = interface->text(QAccessible::Name);
    // The name comes first even when empty, so an empty result means that the window has no
    // accessible interface.
    QStringList lecture{nom};
    QStringList textes;
    textesLibres(interface, nom, textes);
    // The description stands in for loose texts when there are none; else it follows them, as it
    // follows every object read.
    lecture << textes;
    const QString description = interface->text(QAccessible::Description);
    if (!description.isEmpty() && description != nom)
        lecture << description;
    return lecture;
}

QString EnregistreurAccessibilite::decrire(const EvenementAccessible& e) {
    QString type;
    switch (e.type) {
    case QAccessible::Focus:
        type = QStringLiteral("focus");
        break;
    case QAccessible::TextInserted:
        type = QStringLiteral("text inserted");
        break;
    case QAccessible::TextRemoved:
        type = QStringLiteral("text removed");
        break;
    case QAccessible::TextUpdated:
        type = QStringLiteral("text updated");
        break;
    case QAccessible::ValueChanged:
        type = QStringLiteral("value changed");
        break;
    case QAccessible::StateChanged:
        type = QStringLiteral("state changed");
        break;
    default:
        // Types without a wording show their number in hexadecimal: QAccessible::Alert, which is
        // 2, gives "event 0x2".
        type = QStringLiteral("event 0x%1").arg(int(e.type), 0, 16);
    }
    // Both arguments go in with one call, so a "%1" inside the description is left as it is.
    QString ligne = QStringLiteral("%1 on %2").arg(type, e.description);
    // Rows count from 0, so the first one is printed as "row 0".
    if (e.enfant >= 0)
        ligne += QStringLiteral(" row %1").arg(e.enfant);
    if (!e.texte.isEmpty())
        ligne += QStringLiteral(" text \"%1\"").arg(e.texte);
    return ligne;
}

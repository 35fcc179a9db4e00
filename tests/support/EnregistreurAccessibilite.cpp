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
QList<EvenementAccessible>& journal() {
    static QList<EvenementAccessible> evenements;
    return evenements;
}

QString texteDe(QAccessibleEvent* evenement) {
    switch (evenement->type()) {
    case QAccessible::TextInserted:
        return static_cast<QAccessibleTextInsertEvent*>(evenement)->textInserted();
    case QAccessible::TextRemoved:
        return static_cast<QAccessibleTextRemoveEvent*>(evenement)->textRemoved();
    case QAccessible::TextUpdated: {
        auto* maj = static_cast<QAccessibleTextUpdateEvent*>(evenement);
        return maj->textRemoved() + QLatin1Char('|') + maj->textInserted();
    }
    case QAccessible::ValueChanged:
        return static_cast<QAccessibleValueChangeEvent*>(evenement)->value().toString();
    default:
        return QString();
    }
}

void enregistrer(QAccessibleEvent* evenement) {
    EvenementAccessible e;
    e.type = evenement->type();
    e.objet = evenement->object();
    e.enfant = evenement->child();
    e.texte = texteDe(evenement);
    if (auto* widget = qobject_cast<QWidget*>(evenement->object())) {
        e.description = AuditAccessibilite::decrire(widget);
        e.aLeClavier = widget == QApplication::focusWidget() || FiltreAccessibilite::gereSonFocus(widget);
        if (auto* champ = qobject_cast<QLineEdit*>(widget))
            e.secret = champ->echoMode() != QLineEdit::Normal;
    } else if (evenement->object()) {
        e.description = QString::fromLatin1(evenement->object()->metaObject()->className());
    }
    journal() << e;
}
} // namespace

void EnregistreurAccessibilite::installer() {
    static bool fait = false;
    if (fait)
        return;
    fait = true;
    QAccessible::installUpdateHandler(&enregistrer);
    FiltreAccessibilite::installer();
    // Without an assistive technology on the bus Qt sends no event at all: act as if one listened.
    if (QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration())
        if (QPlatformAccessibility* pont = integration->accessibility())
            pont->setActive(true);
}

const QList<EvenementAccessible>& EnregistreurAccessibilite::evenements() {
    return journal();
}

qsizetype EnregistreurAccessibilite::taille() {
    return journal().size();
}

QList<EvenementAccessible> EnregistreurAccessibilite::depuis(qsizetype debut) {
    return journal().mid(qBound<qsizetype>(0, debut, journal().size()));
}

void EnregistreurAccessibilite::vider() {
    journal().clear();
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
    default:
        type = QStringLiteral("event 0x%1").arg(int(e.type), 0, 16);
    }
    QString ligne = QStringLiteral("%1 on %2").arg(type, e.description);
    if (e.enfant >= 0)
        ligne += QStringLiteral(" row %1").arg(e.enfant);
    if (!e.texte.isEmpty())
        ligne += QStringLiteral(" text \"%1\"").arg(e.texte);
    return ligne;
}

#include "support/AuditAccessibilite.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QWidget>

namespace {
QWidget* focusDe(QWidget* fenetre) {
    if (QWidget* actif = QApplication::focusWidget(); actif && actif->window() == fenetre)
        return actif;
    return fenetre->focusWidget();
}

// Presses (Shift-)Tab from the current control until it comes back; problems found.
QStringList parcourir(QWidget* fenetre, const QList<QWidget*>& attendus, bool arriere) {
    QStringList problemes;
    const QString sens = arriere ? QStringLiteral("Shift-Tab") : QStringLiteral("Tab");
    QWidget* depart = focusDe(fenetre);
    if (!depart || !attendus.contains(depart)) {
        if (attendus.isEmpty())
            return problemes;
        depart = attendus.first();
        depart->setFocus(Qt::OtherFocusReason);
    }
    QSet<QWidget*> visites{depart};
    QWidget* courant = depart;
    const qsizetype limite = attendus.size() * 2 + 4;
    bool revenu = false;
    for (qsizetype i = 0; i < limite; ++i) {
        if (arriere)
            QTest::keyClick(courant, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(courant, Qt::Key_Tab);
        QWidget* suivant = focusDe(fenetre);
        if (QWidget* actif = QApplication::focusWidget(); actif && actif->window() != fenetre) {
            problemes << QStringLiteral("%1 from %2 leaves the window for %3")
                             .arg(sens, AuditAccessibilite::decrire(courant), AuditAccessibilite::decrire(actif));
            break;
        }
        if (!suivant || suivant == courant) {
            if (attendus.size() > 1)
                problemes << QStringLiteral("%1 is trapped on %2").arg(sens, AuditAccessibilite::decrire(courant));
            revenu = attendus.size() <= 1;
            break;
        }
        if (suivant == depart) {
            revenu = true;
            break;
        }
        visites.insert(suivant);
        courant = suivant;
    }
    if (!revenu && problemes.isEmpty())
        problemes << QStringLiteral("%1 never comes back to %2").arg(sens, AuditAccessibilite::decrire(depart));
    for (QWidget* controle : attendus)
        if (!visites.contains(controle))
            problemes << QStringLiteral("%1 never reaches %2").arg(sens, AuditAccessibilite::decrire(controle));
    depart->setFocus(Qt::OtherFocusReason);
    return problemes;
}
} // namespace

QList<QWidget*> AuditAccessibilite::controlesFocalisables(QWidget* fenetre) {
    QList<QWidget*> controles;
    for (QWidget* w = fenetre->nextInFocusChain(); w && w != fenetre; w = w->nextInFocusChain()) {
        if (w->window() != fenetre || !w->isVisibleTo(fenetre) || !w->isEnabled() || w->focusProxy())
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!controles.contains(w))
            controles << w;
    }
    return controles;
}

QString AuditAccessibilite::nomAccessible(QWidget* controle) {
    if (!controle->accessibleName().trimmed().isEmpty())
        return controle->accessibleName();
    if (auto* bouton = qobject_cast<QAbstractButton*>(controle); bouton && !bouton->text().trimmed().isEmpty())
        return bouton->text();
    const auto etiquettes = controle->window()->findChildren<QLabel*>();
    for (QLabel* etiquette : etiquettes)
        if (etiquette->buddy() == controle && !etiquette->text().trimmed().isEmpty())
            return etiquette->text();
    if (QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(controle)) {
        const QString nom = interface->text(QAccessible::Name);
        if (!nom.trimmed().isEmpty())
            return nom;
    }
    return QString();
}

QString AuditAccessibilite::decrire(QWidget* controle) {
    if (!controle)
        return QStringLiteral("(nothing)");
    QString description = QString::fromLatin1(controle->metaObject()->className());
    if (!controle->objectName().isEmpty())
        description += QLatin1Char('#') + controle->objectName();
    const QString nom = nomAccessible(controle);
    if (!nom.isEmpty())
        description += QStringLiteral(" \"%1\"").arg(nom);
    return description;
}

QStringList AuditAccessibilite::auditer(QWidget* fenetre, QWidget* focusAttendu) {
    QStringList problemes;
    if (!fenetre || !fenetre->isVisible())
        return {QStringLiteral("the window is not shown")};
    const QList<QWidget*> controles = controlesFocalisables(fenetre);
    if (controles.isEmpty())
        return {QStringLiteral("the window has no control the keyboard can reach")};

    QWidget* initial = focusDe(fenetre);
    if (focusAttendu && initial != focusAttendu)
        problemes << QStringLiteral("initial focus on %1 instead of %2").arg(decrire(initial), decrire(focusAttendu));
    else if (!initial || !controles.contains(initial))
        problemes << QStringLiteral("no initial focus on a control (focus: %1)").arg(decrire(initial));

    for (QWidget* controle : controles) {
        if (!nomAccessible(controle).trimmed().isEmpty())
            continue;
        if (auto* liste = qobject_cast<QAbstractItemView*>(controle);
            liste && liste->model() && liste->model()->rowCount(liste->rootIndex()) > 0) {
            bool toutesNommees = true;
            for (int ligne = 0; ligne < liste->model()->rowCount(liste->rootIndex()); ++ligne)
                if (liste->model()->index(ligne, 0, liste->rootIndex()).data().toString().trimmed().isEmpty())
                    toutesNommees = false;
            if (toutesNommees)
                continue;
        }
        problemes << QStringLiteral("%1 has no accessible name").arg(decrire(controle));
    }

    problemes << parcourir(fenetre, controles, false);
    problemes << parcourir(fenetre, controles, true);
    if (initial && controles.contains(initial))
        initial->setFocus(Qt::OtherFocusReason);
    return problemes;
}

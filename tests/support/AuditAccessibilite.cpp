#include "support/AuditAccessibilite.h"

#include "app/widgets/ContrasteTextes.h"
#include "support/EnregistreurAccessibilite.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {
QWidget* focusDe(QWidget* fenetre) {
    if (QWidget* actif = QApplication::focusWidget(); actif && actif->window() == fenetre)
        return actif;
    return fenetre->focusWidget();
}

// A list with a current row must name that row when it gets the keyboard, or the screen reader
// says "list with 11 items" and never which one is selected.
bool nommeSaLigne(QWidget* controle, const QList<EvenementAccessible>& evenements) {
    auto* liste = qobject_cast<QAbstractItemView*>(controle);
    if (!liste || !liste->currentIndex().isValid())
        return true;
    for (const EvenementAccessible& e : evenements)
        if (e.type == QAccessible::Focus && e.objet == liste && e.enfant >= 0)
            return true;
    return false;
}

// A field that got the keyboard must be announced before its caret or selection moves: a caret
// event that comes first makes the screen reader take the field as the focus without a word.
bool annonceDAbord(QWidget* controle, const QList<EvenementAccessible>& evenements) {
    for (const EvenementAccessible& e : evenements) {
        if (e.objet != controle)
            continue;
        if (e.type == QAccessible::Focus)
            return true;
        if (e.type == QAccessible::TextCaretMoved || e.type == QAccessible::TextSelectionChanged)
            return false;
    }
    return true;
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
        const qsizetype avant = EnregistreurAccessibilite::taille();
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
        const QList<EvenementAccessible> recus = EnregistreurAccessibilite::depuis(avant);
        if (!nommeSaLigne(suivant, recus))
            problemes << QStringLiteral("%1 to %2 does not tell the screen reader its current row")
                             .arg(sens, AuditAccessibilite::decrire(suivant));
        if (!annonceDAbord(suivant, recus))
            problemes << QStringLiteral("%1 to %2 moves its cursor before the screen reader is told of the focus")
                             .arg(sens, AuditAccessibilite::decrire(suivant));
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
// Types a probe into every password field (then puts its text back): the screen reader must get
// none of it.
void sonderChampsSecrets(QWidget* fenetre) {
    const auto champs = fenetre->findChildren<QLineEdit*>();
    for (QLineEdit* champ : champs) {
        if (champ->echoMode() == QLineEdit::Normal || !champ->isVisibleTo(fenetre) || !champ->isEnabled() ||
            champ->isReadOnly())
            continue;
        const QString texte = champ->text();
        champ->setFocus(Qt::OtherFocusReason);
        champ->end(false);
        QTest::keyClicks(champ, QStringLiteral("Zq7"));
        QTest::keyClick(champ, Qt::Key_Backspace);
        champ->setText(texte);
    }
}

// What the screen reader was told since the recorder was last emptied: no password text, and
// focus events only for the widget that had the keyboard.
QStringList verifierEvenements() {
    QStringList problemes;
    for (const EvenementAccessible& e : EnregistreurAccessibilite::evenements()) {
        const bool masque = std::all_of(e.texte.cbegin(), e.texte.cend(),
                                        [](QChar c) { return c == QChar(0x2022) || c == QLatin1Char('|'); });
        if ((e.secret && !masque) || e.texte.contains(QLatin1String("Zq")) || e.texte.contains(QLatin1String("q7")))
            problemes << QStringLiteral("password text reaches the screen reader: %1")
                             .arg(EnregistreurAccessibilite::decrire(e));
        if (e.type == QAccessible::Focus && !e.aLeClavier)
            problemes << QStringLiteral("focus event for a control without the keyboard: %1")
                             .arg(EnregistreurAccessibilite::decrire(e));
    }
    problemes.removeDuplicates();
    return problemes;
}
// The screen reader says a control's name and its description each time the control takes the
// keyboard (a list's too, when Tab enters it): both say what the control is in a few words. Instructions there are
// heard again at every Tab, Escape or dialog closed (the TV list's name was its whole status line, 308 characters).
QStringList nomsLongs(const QList<QWidget*>& controles) {
    QStringList problemes;
    for (QWidget* controle : controles) {
        const QString nom = AuditAccessibilite::nomAccessible(controle);
        if (nom.size() > AuditAccessibilite::kLongueurNomMax)
            problemes << QStringLiteral("%1 has a name of %2 characters, read at every focus: a few words say what "
                                        "it is")
                             .arg(QString::fromLatin1(controle->metaObject()->className()))
                             .arg(nom.size());
        QString description = controle->accessibleDescription();
        if (QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(controle))
            description = interface->text(QAccessible::Description);
        // An empty field's placeholder, shown in it, says what to type there.
        if (auto* champ = qobject_cast<QLineEdit*>(controle); champ && description == champ->placeholderText())
            continue;
        if (description.size() > AuditAccessibilite::kLongueurNomMax)
            problemes << QStringLiteral("%1 has a description of %2 characters, read at every focus")
                             .arg(AuditAccessibilite::decrire(controle))
                             .arg(description.size());
    }
    return problemes;
}
// A label, a box's text or a hint is drawn on whatever fills the background behind it: the
// nearest widget that paints its own (a scroll area's viewport, a button), else the window.
QColor fondDerriere(QWidget* w, QPalette::ColorGroup groupe) {
    for (QWidget* parent = w; parent; parent = parent->parentWidget())
        if (parent->autoFillBackground() || parent->isWindow() || qobject_cast<QPushButton*>(parent))
            return parent->palette().color(groupe, parent->backgroundRole());
    return w->palette().color(groupe, QPalette::Window);
}

// Partially sighted users need every text at 4.5:1 on what it is drawn on, whether the window
// has the keyboard or not: read back from the colours the widgets paint with.
QStringList contrastes(QWidget* fenetre) {
    QStringList problemes;
    const auto verifier = [&](QWidget* w, const QString& quoi, const QColor& texte, const QColor& fond) {
        const double rapport = ContrasteTextes::rapport(texte, fond);
        if (rapport < ContrasteTextes::kRapportMin)
            problemes << QStringLiteral("%1: its %2 (%3) reads at %4:1 on %5, below 4.5:1")
                             .arg(AuditAccessibilite::decrire(w), quoi, texte.name(QColor::HexArgb))
                             .arg(rapport, 0, 'f', 2)
                             .arg(fond.name());
    };
    const auto widgets = fenetre->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(fenetre) || !w->isEnabled())
            continue;
        const QPalette& p = w->palette();
        for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive}) {
            const auto role = [&](QPalette::ColorRole r) { return p.color(groupe, r); };
            if (auto* etiquette = qobject_cast<QLabel*>(w); etiquette && !etiquette->text().trimmed().isEmpty())
                verifier(w, QStringLiteral("text"), role(w->foregroundRole()), fondDerriere(w, groupe));
            else if (auto* bouton = qobject_cast<QAbstractButton*>(w); bouton && !bouton->text().isEmpty())
                verifier(w, QStringLiteral("text"), role(w->foregroundRole()), fondDerriere(w, groupe));
            else if (auto* champ = qobject_cast<QLineEdit*>(w)) {
                verifier(w, QStringLiteral("text"), role(QPalette::Text), role(QPalette::Base));
                if (!champ->placeholderText().isEmpty())
                    verifier(w, QStringLiteral("hint"), role(QPalette::PlaceholderText), role(QPalette::Base));
            } else if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                       qobject_cast<QTextEdit*>(w)) {
                verifier(w, QStringLiteral("text"), role(QPalette::Text), role(QPalette::Base));
                verifier(w, QStringLiteral("selected text"), role(QPalette::HighlightedText),
                         role(QPalette::Highlight));
            }
        }
    }
    problemes.removeDuplicates();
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

    problemes << nomsLongs(controles);
    problemes << contrastes(fenetre);

    // The focus the window opened with is the last one the screen reader was told about.
    const QList<EvenementAccessible>& evenements = EnregistreurAccessibilite::evenements();
    const bool focusAnnonce = std::any_of(evenements.cbegin(), evenements.cend(),
                                          [](const EvenementAccessible& e) { return e.type == QAccessible::Focus; });
    if (focusAnnonce && initial && controles.contains(initial) && !nommeSaLigne(initial, evenements))
        problemes << QStringLiteral("%1 has the focus but the screen reader was never told its current row")
                         .arg(decrire(initial));

    problemes << parcourir(fenetre, controles, false);
    problemes << parcourir(fenetre, controles, true);
    sonderChampsSecrets(fenetre);
    problemes << verifierEvenements();
    if (initial && controles.contains(initial))
        initial->setFocus(Qt::OtherFocusReason);
    return problemes;
}

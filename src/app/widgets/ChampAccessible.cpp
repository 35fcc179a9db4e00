/*
 * Answers a screen reader's questions about a QLineEdit by reading and writing the field directly,
 * with no copy of its content kept here. A client first goes through interface_cast to get the
 * text or editable-text side of this same object. The methods that return content check secret()
 * so that a masked field gives no real characters. Searches by word or character are left to Qt's
 * default code, which works from text(debut, fin) and characterCount(). Ranges run from debut up
 * to, but not including, fin.
 */
#include "app/widgets/ChampAccessible.h"

#include <QLineEdit>
#include <QValidator>

ChampAccessible::ChampAccessible(QLineEdit* champ) : QAccessibleWidget(champ, QAccessible::EditableText) {}

QLineEdit* ChampAccessible::champ() const {
    return static_cast<QLineEdit*>(widget());
}

bool ChampAccessible::secret() const {
    return champ()->echoMode() != QLineEdit::Normal;
}

// The casts matter: each base interface sits at its own address inside the object, and a void*
// keeps no type to correct a wrong one.
void* ChampAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ChampAccessible::text(QAccessible::Text type) const {
    QString texte;
    if (type == QAccessible::Value) {
        if (!secret())
            texte = champ()->text();
        else if (champ()->echoMode() != QLineEdit::NoEcho)
            texte = QString(champ()->text().size(), QLatin1Char('*'));
    }
    if (texte.isEmpty())
        texte = QAccessibleWidget::text(type);
    // The placeholder is a last resort, used when the widget has no description of its own.
    if (texte.isEmpty() && type == QAccessible::Description)
        texte = champ()->placeholderText();
    return texte;
}

void ChampAccessible::setText(QAccessible::Text type, const QString& texte) {
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, texte);
        return;
    }
    QString nouveau = texte;
    int position = 0;
    // validate takes the text by reference and may correct it, so the corrected copy is what gets
    // stored. A merely Intermediate text is refused too, leaving the field unchanged.
    if (champ()->validator() && champ()->validator()->validate(nouveau, position) != QValidator::Acceptable)
        return;
    champ()->setText(nouveau);
}

QAccessible::State ChampAccessible::state() const {
    QAccessible::State etat = QAccessibleWidget::state();
    if (champ()->isReadOnly())
        etat.readOnly = true;
    else
        etat.editable = true;
    etat.passwordEdit = secret();
    etat.selectableText = true;
    return etat;
}

void ChampAccessible::selection(int index, int* debut, int* fin) const {
    *debut = *fin = 0;
    // A QLineEdit holds one selection at most, so 0 is the only index with an answer; 0, 0 means
    // nothing is selected.
    if (index != 0 || !champ()->hasSelectedText())
        return;
    *debut = champ()->selectionStart();
    *fin = champ()->selectionEnd();
}

int ChampAccessible::selectionCount() const {
    return champ()->hasSelectedText() ? 1 : 0;
}

// With a single selection possible, adding one replaces the current one.
void ChampAccessible::addSelection(int debut, int fin) {
    setSelection(0, debut, fin);
}

void ChampAccessible::removeSelection(int index) {
    if (index == 0)
        champ()->deselect();
}

void ChampAccessible::setSelection(int index, int debut, int fin) {
    // QLineEdit wants a start and a length: 2 to 5 becomes start 2, length 3.
    if (index == 0)
        champ()->setSelection(debut, fin - debut);
}

int ChampAccessible::cursorPosition() const {
    return champ()->cursorPosition();
}

void ChampAccessible::setCursorPosition(int position) {
    champ()->setCursorPosition(position);
}

QString ChampAccessible::text(int debut, int fin) const {
    // Without the order test, a negative length would make mid return everything from debut on. In
    // "1+1", 1 to 3 gives "+1".
    if (secret() || debut > fin)
        return QString();
    return champ()->text().mid(debut, fin - debut);
}

// True means the question is settled, with -1, -1 for no range; false leaves both offsets for Qt's
// search to fill.
bool ChampAccessible::rienAutour(QAccessible::TextBoundaryType limite, int* debut, int* fin) const {
    // A password field gives no text at all; a single line has nothing before or after it.
    if (!secret() && limite != QAccessible::LineBoundary)
        return false;
    *debut = *fin = -1;
    return true;
}

QString ChampAccessible::textBeforeOffset(int position, QAccessible::TextBoundaryType limite, int* debut,
                                          int* fin) const {
    if (rienAutour(limite, debut, fin))
        return QString();
    return QAccessibleTextInterface::textBeforeOffset(position, limite, debut, fin);
}

QString ChampAccessible::textAfterOffset(int position, QAccessible::TextBoundaryType limite, int* debut,
                                         int* fin) const {
    if (rienAutour(limite, debut, fin))
        return QString();
    return QAccessibleTextInterface::textAfterOffset(position, limite, debut, fin);
}

QString ChampAccessible::textAtOffset(int position, QAccessible::TextBoundaryType limite, int* debut, int* fin) const {
    // Tested before the line case, which would otherwise return the whole password.
    if (secret()) {
        *debut = *fin = -1;
        return QString();
    }
    // The field is a single line, so every position gives the same answer, the one just after the
    // last character included: "1+1" gives 0 to 3.
    if (limite == QAccessible::LineBoundary) {
        *debut = 0;
        *fin = characterCount();
        return champ()->text();
    }
    return QAccessibleTextInterface::textAtOffset(position, limite, debut, fin);
}

int ChampAccessible::characterCount() const {
    return int(champ()->text().size());
}

QRect ChampAccessible::characterRect(int position) const {
    // Where the field draws its text: its contents less the text margins and the frame's
    // 2-pixel inner margin, shifted by the width of what comes before `position`.
    const QString affiche = champ()->displayText();
    // displayText holds the mask characters of a password field, so widths match what is drawn.
    // The position after the last character has no rectangle.
    if (position < 0 || position >= affiche.size())
        return QRect();
    const QFontMetrics mesures(champ()->font());
    const QRect zone = champ()->contentsRect().marginsRemoved(champ()->textMargins());
    const int x = zone.x() + 2 + mesures.horizontalAdvance(affiche.left(position));
    const QRect rectangle(x, zone.y() + (zone.height() - mesures.height()) / 2,
                          mesures.horizontalAdvance(affiche.at(position)), mesures.height());
    // Accessibility clients work in screen coordinates; offsetAtPoint makes the opposite
    // conversion.
    return QRect(champ()->mapToGlobal(rectangle.topLeft()), rectangle.size());
}

int ChampAccessible::offsetAtPoint(const QPoint& point) const {
    return champ()->cursorPositionAt(champ()->mapFromGlobal(point));
}

void ChampAccessible::scrollToSubstring(int debut, int fin) {
    // Moving the cursor scrolls the field. The start comes last, so it stays in view when the
    // range is wider than the field, and the cursor remains there.
    champ()->setCursorPosition(fin);
    champ()->setCursorPosition(debut);
}

QString ChampAccessible::attributes(int position, int* debut, int* fin) const {
    // The field has no attributes of its own: one run over the whole text.
    Q_UNUSED(position);
    *debut = 0;
    *fin = characterCount();
    return QString();
}

void ChampAccessible::deleteText(int debut, int fin) {
    // remove takes a count, hence fin - debut: 1 to 3 in "abcd" leaves "ad". replaceText counts
    // the same way.
    champ()->setText(champ()->text().remove(debut, fin - debut));
}

void ChampAccessible::insertText(int position, const QString& texte) {
    champ()->setText(champ()->text().insert(position, texte));
}

void ChampAccessible::replaceText(int debut, int fin, const QString& texte) {
    champ()->setText(champ()->text().replace(debut, fin - debut, texte));
}

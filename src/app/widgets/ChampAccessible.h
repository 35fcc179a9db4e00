#pragma once

#include <QAccessibleWidget>

class QLineEdit;

// What the screen reader reads of a one-line field, in place of Qt's own. Qt answers an empty
// run of text attributes at every offset (n, n); a screen reader that splits a line by
// attribute runs (Orca does, to find its language) then ends the line one character early and
// reads "1+1" as "1+", or a recovery key without its last symbol. Here the whole text is one
// run. Everything else answers as Qt does: a password field gives no text at all (its value is
// one star per character), a read-only field is not editable.
class ChampAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit ChampAccessible(QLineEdit* champ);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& texte) override;
    QAccessible::State state() const override;

    // Text
    void selection(int index, int* debut, int* fin) const override;
    int selectionCount() const override;
    void addSelection(int debut, int fin) override;
    void removeSelection(int index) override;
    void setSelection(int index, int debut, int fin) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int debut, int fin) const override;
    QString textBeforeOffset(int position, QAccessible::TextBoundaryType limite, int* debut, int* fin) const override;
    QString textAfterOffset(int position, QAccessible::TextBoundaryType limite, int* debut, int* fin) const override;
    QString textAtOffset(int position, QAccessible::TextBoundaryType limite, int* debut, int* fin) const override;
    int characterCount() const override;
    QRect characterRect(int position) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int debut, int fin) override;
    QString attributes(int position, int* debut, int* fin) const override;

    // Editable text
    void deleteText(int debut, int fin) override;
    void insertText(int position, const QString& texte) override;
    void replaceText(int debut, int fin, const QString& texte) override;

private:
    QLineEdit* champ() const;
    bool secret() const;
    bool rienAutour(QAccessible::TextBoundaryType limite, int* debut, int* fin) const;
};

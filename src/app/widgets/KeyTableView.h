#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QStringList>

#include <functional>

class QStandardItemModel;

// The one list class every window uses. Return, Tab, Delete and Escape call the closures its
// owner sets; every other key (arrows, Home, End, pages, typing the first letters of a row)
// keeps the list's own behaviour. One column, so the screen reader reads each row as one text.
//
// - onActivate: Return or keypad Enter, with any modifier. The key is always consumed, so
//   Return never reaches a dialog's default button through the list.
// - onTab: Tab or Shift-Tab; when empty the focus moves to the next or previous control.
// - onDelete: Delete or Backspace; when empty the keys go to the list.
// - onCancel: Escape; when empty Escape does nothing in the list.
//
// A list with rows always has a current row (the first one unless another is chosen).
class KeyTableView : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyTableView)

public:
    explicit KeyTableView(QWidget* parent = nullptr);

    std::function<void()> onActivate;
    std::function<void()> onDelete;
    std::function<void()> onCancel;
    std::function<void()> onTab;
    // Type-select text of a row when it differs from the row's text (a file's whole name);
    // when empty, typing matches the rows' texts.
    std::function<QString(int)> texteRecherche;

    // Replaces the rows with plain texts (each row's accessible name is its text) held in the
    // view's own model. The current row is kept when it still exists, else the first.
    void definirLignes(const QStringList& lignes);
    // New texts for the same rows (same number), kept as the same rows for the screen reader:
    // a box ticked there is heard as its state changing, not as a new row; another number of
    // rows is definirLignes.
    void remplacerTextes(const QStringList& lignes);
    // The texts of the rows, whatever the model.
    QStringList lignes() const;
    int nombreLignes() const;
    // The selected row, or -1 when none.
    int ligneSelectionnee() const;
    // Makes `ligne` current and selected and scrolls to it; ignored outside the rows.
    void selectionnerLigne(int ligne);
    // Shows row `ligne` of the view's own rows as a box, ticked or not: the screen reader then
    // hears a checkable row and its state, and is told when the state changes. The owner ticks it
    // (Space…); a click on the box does nothing by itself.
    void definirCoche(int ligne, bool coche);
    // Height of every row, in pixels (0: the style's own); a row whose text needs more gets more.
    void definirHauteurLigne(int hauteur);
    // The height, frame included, that shows every row whole.
    int hauteurToutesLignes() const;

    void setModel(QAbstractItemModel* model) override;
    void keyboardSearch(const QString& recherche) override;

protected:
    bool event(QEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    void focusInEvent(QFocusEvent* evenement) override;

private:
    void garantirLigneCourante();

    QStandardItemModel* m_modelePropre = nullptr;
    QList<QMetaObject::Connection> m_connexionsModele;
    int m_hauteurLigne = 0;
    QString m_recherche;
    QElapsedTimer m_depuisFrappe;
};

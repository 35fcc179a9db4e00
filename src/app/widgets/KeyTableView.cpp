/*
 * Turns a Qt list view into a keyboard-driven, single-selection list whose special keys run
 * closures set by the owner. Rows come from the view's own item model or from one given to
 * setModel; either way, inserts, removals and resets schedule a check that puts back a current,
 * selected row. Keys pass first through event, which claims them from shortcuts and takes Tab,
 * then through keyPressEvent, and typed letters end in keyboardSearch. The delegate reads the row
 * height through a pointer into the view, so a new height shows at the next layout.
 */
#include "app/widgets/KeyTableView.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {
// Gives every row the same height when the owner asks for one, or the height its text needs when
// that is more (a large desktop font): a row's text is never cut.
class DelegueHauteur : public QStyledItemDelegate {
public:
    DelegueHauteur(const int* hauteur, QObject* parent) : QStyledItemDelegate(parent), m_hauteur(hauteur) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize taille = QStyledItemDelegate::sizeHint(option, index);
        // With text needing 22 pixels, a request of 30 gives 30, while 0 or 18 gives 22.
        taille.setHeight(std::max(taille.height(), *m_hauteur));
        return taille;
    }

    // Boxes are ticked by the list's owner only, never by the view on its own.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        // False reports the event as unhandled, and skipping the base version keeps a click or
        // Space from writing the check state into the model.
        return false;
    }

private:
    const int* m_hauteur;
};

bool estEntree(int touche) {
    return touche == Qt::Key_Return || touche == Qt::Key_Enter;
}
bool estTab(int touche) {
    return touche == Qt::Key_Tab || touche == Qt::Key_Backtab;
}
bool estEffacement(int touche) {
    return touche == Qt::Key_Delete || touche == Qt::Key_Backspace;
}
} // namespace

KeyTableView::KeyTableView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setUniformItemSizes(true);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new DelegueHauteur(&m_hauteurLigne, this));
    m_modelePropre = new QStandardItemModel(this);
    setModel(m_modelePropre);
}

void KeyTableView::setModel(QAbstractItemModel* model) {
    if (model == this->model())
        return;
    for (const auto& connexion : std::as_const(m_connexionsModele))
        disconnect(connexion);
    m_connexionsModele.clear();
    QListView::setModel(model);
    if (!model)
        return;
    // Queued: the view updates its own state from the same signals first.
    const auto verifier = [this] { QTimer::singleShot(0, this, [this] { garantirLigneCourante(); }); };
    m_connexionsModele << connect(model, &QAbstractItemModel::modelReset, this, verifier)
                       << connect(model, &QAbstractItemModel::rowsInserted, this, verifier)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, verifier);
    // A model that already holds rows emits none of these signals, so the first check runs at
    // once.
    garantirLigneCourante();
}

void KeyTableView::definirLignes(const QStringList& lignes) {
    // Read before the model is swapped or cleared, since both lose the current index. The row is
    // kept by number, not by text: with row 3 current, five new rows keep 3 and two new rows fall
    // back to 0.
    const int courante = currentIndex().isValid() ? currentIndex().row() : 0;
    if (model() != m_modelePropre)
        setModel(m_modelePropre);
    m_modelePropre->clear();
    for (const QString& ligne : lignes) {
        auto* element = new QStandardItem(ligne);
        element->setData(ligne, Qt::AccessibleTextRole);
        element->setEditable(false);
        m_modelePropre->appendRow(element);
    }
    if (!lignes.isEmpty())
        selectionnerLigne(courante < lignes.size() ? courante : 0);
}

void KeyTableView::remplacerTextes(const QStringList& lignes) {
    if (model() != m_modelePropre || lignes.size() != m_modelePropre->rowCount()) {
        definirLignes(lignes);
        return;
    }
    for (int ligne = 0; ligne < lignes.size(); ++ligne) {
        QStandardItem* element = m_modelePropre->item(ligne);
        // Editing the items in place leaves the current row, the selection and the boxes
        // untouched.
        element->setText(lignes.at(ligne));
        element->setData(lignes.at(ligne), Qt::AccessibleTextRole);
    }
}

QStringList KeyTableView::lignes() const {
    QStringList textes;
    if (!model())
        return textes;
    for (int ligne = 0; ligne < model()->rowCount(rootIndex()); ++ligne)
        textes << model()->index(ligne, modelColumn(), rootIndex()).data(Qt::DisplayRole).toString();
    return textes;
}

int KeyTableView::nombreLignes() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int KeyTableView::ligneSelectionnee() const {
    if (!selectionModel())
        return -1;
    const QModelIndexList choisies = selectionModel()->selectedIndexes();
    if (choisies.isEmpty())
        return -1;
    return choisies.first().row();
}

void KeyTableView::selectionnerLigne(int ligne) {
    if (!model() || ligne < 0 || ligne >= nombreLignes())
        return;
    const QModelIndex index = model()->index(ligne, modelColumn(), rootIndex());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void KeyTableView::definirCoche(int ligne, bool coche) {
    QStandardItem* element = m_modelePropre->item(ligne);
    if (!element)
        return;
    // Worked out before the setters below overwrite the old state. A plain row becoming a box
    // counts as no change, so ticking it at that moment sends no event; unticking it next does.
    const bool change = element->isCheckable() && (element->checkState() == Qt::Checked) != coche;
    element->setCheckable(true);
    element->setCheckState(coche ? Qt::Checked : Qt::Unchecked);
    if (!change || !QAccessible::isActive())
        return;
    // Qt tells the screen reader nothing when a row's box changes: Space on a row said nothing.
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = interface ? interface->tableInterface() : nullptr;
    if (QAccessibleInterface* cellule = table ? table->cellAt(ligne, 0) : nullptr) {
        QAccessible::State etat;
        // The flag says which state changed, not its new value; that is read from the cell, so the
        // event has to follow setCheckState.
        etat.checked = true;
        QAccessibleStateChangeEvent evenement(cellule, etat);
        QAccessible::updateAccessibility(&evenement);
    }
}

void KeyTableView::definirHauteurLigne(int hauteur) {
    m_hauteurLigne = hauteur;
    doItemsLayout();
}

int KeyTableView::hauteurToutesLignes() const {
    const QMargins cadre = contentsMargins();
    int hauteur = cadre.top() + cadre.bottom();
    // Each hint comes from the delegate, so enlarged rows count in full: margins of 1 and 1 with
    // four rows of 30 give 122.
    for (int ligne = 0; ligne < nombreLignes(); ++ligne)
        hauteur += sizeHintForRow(ligne);
    return hauteur;
}

// Changes nothing when the current row is already selected, so repeated checks leave the user's
// choice alone; a current row that lost its selection is selected again in place.
void KeyTableView::garantirLigneCourante() {
    if (nombreLignes() == 0 || !selectionModel())
        return;
    if (!currentIndex().isValid())
        selectionnerLigne(0);
    else if (!selectionModel()->isSelected(currentIndex()))
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}

bool KeyTableView::event(QEvent* evenement) {
    if (evenement->type() == QEvent::ShortcutOverride) {
        // The list's own keys win over window shortcuts while it has the focus.
        auto* touche = static_cast<QKeyEvent*>(evenement);
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent then handles. Without their closures, Escape and Delete are left to any
        // window shortcut.
        if (estEntree(touche->key()) || (touche->key() == Qt::Key_Escape && onCancel) ||
            (estEffacement(touche->key()) && onDelete)) {
            evenement->accept();
            return true;
        }
    } else if (evenement->type() == QEvent::KeyPress) {
        // Qt moves the focus on Tab before keyPressEvent runs: take it here when the owner wants it.
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (estTab(touche->key()) && onTab) {
            onTab();
            evenement->accept();
            return true;
        }
    }
    return QListView::event(evenement);
}

void KeyTableView::keyPressEvent(QKeyEvent* evenement) {
    const int touche = evenement->key();
    if (estEntree(touche)) {
        if (onActivate)
            onActivate();
        evenement->accept();
        return;
    }
    if (touche == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        evenement->accept();
        return;
    }
    if (estEffacement(touche) && onDelete) {
        onDelete();
        evenement->accept();
        return;
    }
    QListView::keyPressEvent(evenement);
}

void KeyTableView::keyboardSearch(const QString& recherche) {
    if (!texteRecherche) {
        QListView::keyboardSearch(recherche);
        return;
    }
    const int total = nombreLignes();
    if (recherche.isEmpty() || total == 0)
        return;
    // Letters typed in quick succession extend the text; a pause starts a new one.
    if (!m_depuisFrappe.isValid() || m_depuisFrappe.elapsed() > QApplication::keyboardInputInterval())
        m_recherche.clear();
    m_depuisFrappe.start();
    // The same letter again goes on to the next row that starts with it.
    const bool memeLettre = m_recherche.size() == 1 && recherche.compare(m_recherche, Qt::CaseInsensitive) == 0;
    if (!memeLettre)
        m_recherche += recherche;
    const int courante = currentIndex().isValid() ? currentIndex().row() : 0;
    // A longer text may still match the current row, so that row is tried first; a repeated letter
    // skips it. With "abc", "abd" and row 0 current, "a" stays, a second "a" goes to row 1, and
    // "b" then searches "ab" and stays there.
    const int depart = memeLettre ? courante + 1 : courante;
    for (int n = 0; n < total; ++n) {
        // The modulo wraps the search: with five rows and a start of 5, row 0 comes first. With no
        // match the selection stays, and the typed text is kept until a pause.
        const int ligne = (depart + n) % total;
        if (texteRecherche(ligne).startsWith(m_recherche, Qt::CaseInsensitive)) {
            selectionnerLigne(ligne);
            return;
        }
    }
}

void KeyTableView::focusInEvent(QFocusEvent* evenement) {
    // Comes first so that the base handler finds a current, selected row even if a queued check
    // has yet to run.
    garantirLigneCourante();
    QListView::focusInEvent(evenement);
}

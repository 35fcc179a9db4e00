/*
 * Asks the user to pick one row of a list, in a modal window filled by a single table. The
 * constructor ties the table's activate and cancel hooks, and its double-click, to
 * activateChoice() and cancelChoice(). run() then waits in exec() until one of them, or the close
 * button, ends the dialog. The answer passes through m_result, which run() returns.
 */
#include "app/widgets/ChoiceDialog.h"

#include "app/widgets/KeyTableView.h"
#include "app/widgets/Superposition.h"

#include <QPointer>
#include <QVBoxLayout>

ChoiceDialog::ChoiceDialog(const QString& titre, const QStringList& items, int selection, QWidget* parent)
    : QDialog(parent) {
    // An ordinary titled window with a close button: no resizing, no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(titre);
    setModal(true);
    setFixedSize(480, 300);

    m_table = new KeyTableView(this);
    m_table->setAccessibleName(titre);
    m_table->definirHauteurLigne(26);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->definirLignes(items);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(m_table);

    // The hooks are stored in the table, so they hold a guarded pointer and do nothing once the
    // dialog is gone.
    QPointer<ChoiceDialog> moi(this);
    m_table->onActivate = [moi] {
        if (moi)
            moi->activateChoice();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->cancelChoice();
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { activateChoice(); });

    // An index outside the rows becomes 0: with 3 items, both -1 and 3 select the first row.
    if (!items.isEmpty())
        m_table->selectionnerLigne(selection >= 0 && selection < items.size() ? selection : 0);
    else
        m_table->clearSelection();
}

std::optional<int> ChoiceDialog::run() {
    m_result.reset();
    const Superposition dessus(this);
    show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::ActiveWindowFocusReason);
    exec();
    return m_result;
}

void ChoiceDialog::activateChoice() {
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_table->nombreLignes())
        return;
    // Must be set before accept(), which ends the exec() that run() is waiting in.
    m_result = ligne;
    accept();
}

void ChoiceDialog::cancelChoice() {
    reject();
}

void ChoiceDialog::reject() {
    // Escape and the close button also arrive here, so each way of cancelling leaves run() with
    // nothing to return.
    m_result.reset();
    QDialog::reject();
}

#include "chat/ui/TableChat.h"

#include "chat/ModeleMessages.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace {
constexpr int kMarge = 4;
constexpr int kMargeVerticale = 3;

// Wrapped plain text: a server text is never read as markup.
class DelegueMessage : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont police(const QStyleOptionViewItem& option, const QModelIndex& index) {
        QFont f = option.font;
        f.setPointSizeF(QApplication::font().pointSizeF() + 2);
        f.setBold(index.data(ModeleMessages::RoleAnnonce).toBool());
        return f;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QWidget* vue = option.widget;
        const int largeur =
            qMax(40, (vue ? static_cast<const QAbstractItemView*>(vue)->viewport()->width() : option.rect.width()) -
                         2 * kMarge);
        const QFontMetrics mesures(police(option, index));
        const QRect cadre = mesures.boundingRect(QRect(0, 0, largeur, 100000), Qt::TextWordWrap | Qt::AlignLeft,
                                                 index.data(Qt::DisplayRole).toString());
        return {largeur + 2 * kMarge, cadre.height() + 2 * kMargeVerticale};
    }

    void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem fond = option;
        initStyleOption(&fond, index);
        fond.text.clear();
        const QWidget* vue = option.widget;
        QStyle* style = vue ? vue->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &fond, peintre, vue);
        peintre->save();
        peintre->setFont(police(option, index));
        const bool choisi = option.state & QStyle::State_Selected;
        QColor couleur = option.palette.color(choisi ? QPalette::HighlightedText : QPalette::Text);
        if (!choisi && index.data(ModeleMessages::RoleMoi).toBool())
            couleur = option.palette.color(QPalette::PlaceholderText);
        peintre->setPen(couleur);
        peintre->drawText(option.rect.adjusted(kMarge, kMargeVerticale, -kMarge, -kMargeVerticale),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        peintre->restore();
    }

private:
    mutable QHash<QString, int> m_hauteurs;
    mutable int m_largeurConnue = -1;
};
} // namespace

TableChat::TableChat(QWidget* parent) : KeyTableView(parent) {
    setUniformItemSizes(false);
    setWordWrap(true);
    setResizeMode(QListView::Adjust);
    setItemDelegate(new DelegueMessage(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    texteRecherche = [this](int ligne) {
        return model() ? model()->index(ligne, 0).data(ModeleMessages::RolePseudo).toString() : QString();
    };
}

void TableChat::resizeEvent(QResizeEvent* evenement) {
    KeyTableView::resizeEvent(evenement);
    if (evenement->oldSize().width() != evenement->size().width())
        scheduleDelayedItemsLayout();
}

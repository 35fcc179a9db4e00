#include "chat/ui/TableChat.h"

#include "chat/ModeleMessages.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <cmath>
#include <optional>

namespace {
constexpr int kMarge = 4;
constexpr int kMargeVerticale = 3;
// Rows without a known height from which the measuring is shared among threads.
constexpr int kMesuresEnParallele = 256;

// Wrapped plain text: a server text is never read as markup.
class DelegueMessage : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont police(const QFont& base, bool annonce) {
        QFont f = base;
        f.setPointSizeF(QApplication::font().pointSizeF() + 2);
        f.setBold(annonce);
        return f;
    }
    // The rows' two fonts, made again only when the view's or the system's font changes: a
    // layout asks for thousands of rows' sizes, and each new font loads its engine again.
    const QFont& policeLigne(const QFont& base, bool annonce) const {
        const qreal taille = QApplication::font().pointSizeF();
        if (!m_polices || base != m_policeBase || taille != m_tailleSysteme) {
            m_polices = {police(base, false), police(base, true)};
            m_policeBase = base;
            m_tailleSysteme = taille;
        }
        return (*m_polices)[annonce];
    }
    const QFont& police(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        return policeLigne(option.font, index.data(ModeleMessages::RoleAnnonce).toBool());
    }
    static int largeurTexte(const QStyleOptionViewItem& option) {
        const auto* vue = qobject_cast<const TableChat*>(option.widget);
        return qMax(40, (vue ? vue->largeurLignes() : option.rect.width()) - 2 * kMarge);
    }

    // A row's height is measured once per text: a text laid out on one line keeps that height at
    // any width it fits in (most messages, and the list narrowed by its scroll bar); a longer one
    // is laid out again only when the width changes. A relayout of the whole list (each new
    // message) then reads stored heights.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int largeur = largeurTexte(option);
        const QFont& police = DelegueMessage::police(option, index);
        garderPolice(policeLigne(option.font, false));
        const QString texte = index.data(Qt::DisplayRole).toString();
        Mesure& mesure = m_mesures[{texte, police.bold()}];
        if (!mesure.connue(largeur))
            mesure.noter(disposer(police, texte, largeur), largeur);
        return {largeur + 2 * kMarge, mesure.hauteur(largeur) + 2 * kMargeVerticale};
    }

    // Before the view lays out its rows: the texts not yet measured at this width are measured
    // on several threads (a welcome or a conversation of thousands of messages).
    void preparer(const QStyleOptionViewItem& option, const QAbstractItemModel& modele) const {
        const int lignes = modele.rowCount();
        if (lignes < kMesuresEnParallele)
            return;
        const int largeur = largeurTexte(option);
        const QFont polices[2] = {policeLigne(option.font, false), policeLigne(option.font, true)};
        garderPolice(polices[0]);
        struct Travail {
            QString texte;
            bool annonce;
            Disposition resultat;
        };
        QList<Travail> travaux;
        for (int ligne = 0; ligne < lignes; ++ligne) {
            const QModelIndex index = modele.index(ligne, 0);
            Travail travail{
                index.data(Qt::DisplayRole).toString(), index.data(ModeleMessages::RoleAnnonce).toBool(), {}};
            const auto trouvee = m_mesures.constFind({travail.texte, travail.annonce});
            if (trouvee == m_mesures.cend() || !trouvee->connue(largeur))
                travaux.append(std::move(travail));
        }
        if (travaux.size() < kMesuresEnParallele)
            return;
        std::atomic<qsizetype> suivant{0};
        const auto mesurer = [&] {
            // Each thread has its own copies of the fonts (their engines are per thread).
            QFont propres[2] = {polices[0], polices[1]};
            for (QFont& f : propres)
                f.setPointSizeF(f.pointSizeF());
            for (qsizetype i; (i = suivant++) < travaux.size();)
                travaux[i].resultat = disposer(propres[travaux[i].annonce], travaux[i].texte, largeur);
        };
        const int aides = qMin(m_fils.maxThreadCount(), int(travaux.size() / 64));
        for (int n = 0; n < aides; ++n)
            m_fils.start(mesurer);
        mesurer();
        m_fils.waitForDone();
        for (const Travail& travail : std::as_const(travaux))
            m_mesures[{travail.texte, travail.annonce}].noter(travail.resultat, largeur);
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
    struct Disposition {
        int hauteur = 0;
        // The text's width when it holds on one line, else -1.
        int largeurUneLigne = -1;
    };

    // The text laid out as the painter draws it in a word-wrapped rectangle `largeur` wide (same
    // lines, same height as QFontMetrics::boundingRect), in one pass that also tells whether it
    // took one line.
    static Disposition disposer(const QFont& police, const QString& texte, int largeur) {
        const QFontMetrics mesures(police);
        if (texte.isEmpty())
            return {mesures.height(), 0};
        QTextLayout disposition(texte, police);
        QTextOption options;
        options.setWrapMode(QTextOption::WordWrap);
        disposition.setTextOption(options);
        disposition.beginLayout();
        const qreal interligne = mesures.leading();
        qreal hauteur = -interligne;
        qreal largeurNaturelle = 0;
        int nombre = 0;
        for (QTextLine ligne = disposition.createLine(); ligne.isValid(); ligne = disposition.createLine()) {
            ligne.setLineWidth(largeur);
            hauteur = std::ceil(hauteur + interligne) + ligne.height();
            largeurNaturelle = ligne.naturalTextWidth();
            ++nombre;
        }
        disposition.endLayout();
        return {int(std::ceil(hauteur)), nombre == 1 ? int(std::ceil(largeurNaturelle)) : -1};
    }

    struct Mesure {
        int largeurUneLigne = -1;
        int hauteurLigne = 0;
        int largeurRepliee = -1;
        int hauteurRepliee = 0;

        bool connue(int largeur) const {
            return (largeurUneLigne >= 0 && largeurUneLigne <= largeur) || largeurRepliee == largeur;
        }
        int hauteur(int largeur) const {
            return largeurUneLigne >= 0 && largeurUneLigne <= largeur ? hauteurLigne : hauteurRepliee;
        }
        void noter(const Disposition& disposition, int largeur) {
            if (disposition.largeurUneLigne >= 0) {
                largeurUneLigne = disposition.largeurUneLigne;
                hauteurLigne = disposition.hauteur;
            } else {
                largeurRepliee = largeur;
                hauteurRepliee = disposition.hauteur;
            }
        }
    };

    // Another font (the system's changed) measures everything again; texts gone from the list
    // (or dated the day before) do not pile up for ever.
    void garderPolice(const QFont& normale) const {
        if (normale != m_police || m_mesures.size() > kMesuresMax) {
            m_mesures.clear();
            m_police = normale;
        }
    }

    static constexpr qsizetype kMesuresMax = 50000;
    mutable QHash<std::pair<QString, bool>, Mesure> m_mesures;
    mutable QFont m_police;
    mutable std::optional<std::array<QFont, 2>> m_polices;
    mutable QFont m_policeBase;
    mutable qreal m_tailleSysteme = 0;
    mutable QThreadPool m_fils;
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

int TableChat::largeurLignes() const {
    const int largeur = viewport()->width();
    const QScrollBar* barre = verticalScrollBar();
    if (!model() || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || barre->isVisibleTo(this) ||
        style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, barre))
        return largeur;
    const auto* delegue = dynamic_cast<const DelegueMessage*>(itemDelegate());
    if (!delegue)
        return largeur;
    // Asked for each row of a layout: worked out again only when what it depends on changes.
    const QFont& police = delegue->policeLigne(font(), false);
    Prevision& prevue = m_largeurPrevue;
    if (prevue.vue == viewport()->size() && prevue.lignes == model()->rowCount() && prevue.police == police)
        return prevue.largeur;
    prevue = {viewport()->size(), model()->rowCount(), police, largeur};
    // Every row is at least one line tall: past the viewport's height the bar will show.
    const int hauteurMin = QFontMetrics(police).ascent() + 2 * kMargeVerticale;
    if (qint64(prevue.lignes) * hauteurMin <= prevue.vue.height())
        return largeur;
    int place = barre->sizeHint().width();
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        place += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    prevue.largeur = largeur - place;
    return prevue.largeur;
}

void TableChat::resizeEvent(QResizeEvent* evenement) {
    KeyTableView::resizeEvent(evenement);
    if (evenement->oldSize().width() != evenement->size().width())
        scheduleDelayedItemsLayout();
}

void TableChat::doItemsLayout() {
    if (const auto* delegue = dynamic_cast<const DelegueMessage*>(itemDelegate()); delegue && model()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.widget = this;
        delegue->preparer(option, *model());
    }
    KeyTableView::doItemsLayout();
}

/*
 * Shows the manual in a modal window whose single list switches between the chapters and the lines
 * of one chapter. m_chapitreOuvert alone decides the level: the model stores no rows and asks
 * Guide for their number and text. A change of level therefore keeps one order: set
 * m_chapitreOuvert, refresh the titles, reset the model, select a row, then speak. afficher() adds
 * a local event loop to montrer(), and fermer() ends it.
 */
#include "app/ui/Guide.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// The rows of the manual's list: chapters ("3. Title") or the lines of one chapter. Type-select
// matches a chapter's title without its number.
class ModeleGuide : public QAbstractListModel {
public:
    // The guide is also the model's parent, which keeps the pointer valid for the model's
    // lifetime.
    explicit ModeleGuide(const Guide* guide, QObject* parent) : QAbstractListModel(parent), m_guide(guide) {}

    // Both functions are supplied by Guide. Without `nombre` the list is empty, and without
    // `texteRecherche` searches use Qt's own matching.
    std::function<int()> nombre;
    std::function<QString(int)> texteRecherche;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() || !nombre ? 0 : nombre();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        // Display, screen reader and tooltip share one text, so what is heard is what is shown.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return m_guide->texteLigne(index.row());
        return {};
    }

    // Used by the view when the user types letters. Qt's own matching would compare them with the
    // displayed "3. Title", so typing the start of a title would find nothing.
    QModelIndexList match(const QModelIndex& depart, int role, const QVariant& valeur, int resultats,
                          Qt::MatchFlags drapeaux) const override {
        if (role != Qt::DisplayRole || !texteRecherche)
            return QAbstractListModel::match(depart, role, valeur, resultats, drapeaux);
        const QString cherche = valeur.toString();
        const int total = rowCount();
        QModelIndexList trouves;
        const int premier = depart.isValid() ? depart.row() : 0;
        // With wrapping, the search goes round the whole list: from row 8 of 10 it visits 8, 9,
        // then 0 to 7. Without it, it visits 8 and 9 and stops.
        const int tours = drapeaux.testFlag(Qt::MatchWrap) ? total : total - premier;
        // A negative `resultats` means no limit.
        for (int n = 0; n < tours && (resultats < 0 || trouves.size() < resultats); ++n) {
            const int ligne = (premier + n) % qMax(1, total);
            // The comparison is a prefix test that ignores case, whatever other match flags are
            // passed.
            if (texteRecherche(ligne).startsWith(cherche, Qt::CaseInsensitive))
                trouves << index(ligne);
        }
        return trouves;
    }

    // A full reset, since the number of rows and their texts change together. It also clears the
    // view's selection, so callers select a row afterwards.
    void recharger() {
        beginResetModel();
        endResetModel();
    }

private:
    const Guide* m_guide;
};

namespace {
// Long lines wrap inside their row, at the width of the list, and the row grows to fit.
class DelegueLigneGuide : public QStyledItemDelegate {
public:
    explicit DelegueLigneGuide(QListView* vue) : QStyledItemDelegate(vue), m_vue(vue) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The width has to be the one paint() uses: a viewport of 600 leaves 592 for the text. The
        // floor of 80 covers a list that has no useful width yet.
        const int largeur = qMax(80, m_vue->viewport()->width() - 2 * kMarge);
        // The huge height lets the text wrap to as many lines as it needs while being measured.
        const QRect place =
            opt.fontMetrics.boundingRect(QRect(0, 0, largeur, 1 << 20), Qt::TextWordWrap | Qt::AlignLeft, opt.text);
        return {largeur + 2 * kMarge, place.height() + 2 * kMarge};
    }

    void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString texte = opt.text;
        // With the text removed, the style draws just the background, selection and focus; the
        // wrapped text is then drawn over them by hand.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, peintre, opt.widget);
        peintre->save();
        peintre->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        peintre->drawText(opt.rect.adjusted(kMarge, kMarge, -kMarge, -kMarge), Qt::TextWordWrap | Qt::AlignLeft, texte);
        peintre->restore();
    }

private:
    // Shared by measuring and painting; different margins would cut off the last line of a long
    // row.
    static constexpr int kMarge = 4;
    QListView* m_vue;
};
} // namespace

Guide::Guide(QWidget* parent) : Guide(chapitresVisibles(), parent) {}

Guide::Guide(QList<ChapitreGuide> chapitres, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      m_chapitres(std::move(chapitres)) {
    setWindowTitle(traduire("Liste des fonctions de corvelune"));
    setWindowModality(Qt::ApplicationModal);
    resize(680, 480);

    m_titre = new QLabel(this);
    QFont gras = m_titre->font();
    gras.setBold(true);
    gras.setPointSizeF(gras.pointSizeF() + 2);
    m_titre->setFont(gras);
    m_consigne = new LigneEtat(this);
    m_consigne->setWordWrap(true);
    m_consigne->setForegroundRole(QPalette::PlaceholderText);

    m_table = new KeyTableView(this);
    // Rows differ in height once wrapped, so the view must measure each one.
    m_table->setUniformItemSizes(false);
    m_table->setWordWrap(true);
    // Lays the rows out again on resize, as their wrapping depends on the width.
    m_table->setResizeMode(QListView::Adjust);
    m_table->setTextElideMode(Qt::ElideNone);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A permanent scroll bar keeps the text width steady: one that came and went would change the
    // wrapping and thus the row heights.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view does not take ownership of its delegate; the table passed as parent does.
    m_table->setItemDelegate(new DelegueLigneGuide(m_table));
    QFont police = m_table->font();
    police.setPointSizeF(police.pointSizeF() + 1);
    m_table->setFont(police);

    m_modele = new ModeleGuide(this, this);
    m_modele->nombre = [this] {
        // The index needs no check here, because ouvrirChapitre() stores only valid ones.
        return int(m_chapitreOuvert ? m_chapitres.at(*m_chapitreOuvert).lignes.size() : m_chapitres.size());
    };
    m_modele->texteRecherche = [this](int ligne) {
        if (!m_chapitreOuvert)
            return ligne >= 0 && ligne < m_chapitres.size() ? m_chapitres.at(ligne).titre : QString();
        return texteLigne(ligne);
    };
    // Attached after both functions are set, as the view may ask for rows straight away.
    m_table->setModel(m_modele);

    // The table keeps these callbacks, so they hold the guide weakly and do nothing once it is
    // gone.
    QPointer<Guide> guide(this);
    m_table->onActivate = [guide] {
        if (guide)
            guide->ouvrirChapitre();
    };
    m_table->onCancel = [guide] {
        if (guide)
            guide->revenirAuxChapitres();
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { ouvrirChapitre(); });

    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(16, 16, 16, 16);
    colonne->setSpacing(8);
    colonne->addWidget(m_titre);
    colonne->addWidget(m_consigne);
    colonne->addWidget(m_table, 1);
    setFocusProxy(m_table);
}

Guide::~Guide() {
    if (m_boucle)
        m_boucle->quit();
}

QString Guide::titre() const {
    return m_titre->text();
}
QString Guide::consigne() const {
    return m_consigne->text();
}

QString Guide::texteLigne(int ligne) const {
    if (m_chapitreOuvert) {
        const QStringList& lignes = m_chapitres.at(*m_chapitreOuvert).lignes;
        return ligne >= 0 && ligne < lignes.size() ? lignes.at(ligne) : QString();
    }
    if (ligne < 0 || ligne >= m_chapitres.size())
        return {};
    // Numbered from 1: row 2 shows as "3. " and its title.
    return QString::number(ligne + 1) + QStringLiteral(". ") + m_chapitres.at(ligne).titre;
}

// Reads m_chapitreOuvert, so it must run after that changes and before annoncerPosition(), which
// speaks the labels set here.
void Guide::majTitres() {
    const QString nombreChapitres = QString::number(m_chapitres.size());
    if (!m_chapitreOuvert) {
        m_titre->setText(traduire("Liste des fonctions — %@ chapitres", {nombreChapitres}));
        m_consigne->setText(
            traduire("Flèches pour choisir un chapitre, Entrée pour l'ouvrir. Échap ferme la liste des fonctions."));
    } else {
        const ChapitreGuide& chapitre = m_chapitres.at(*m_chapitreOuvert);
        m_titre->setText(traduire("%@ — chapitre %@ sur %@",
                                  {chapitre.titre, QString::number(*m_chapitreOuvert + 1), nombreChapitres}));
        m_consigne->setText(
            traduire("%@ lignes. Flèches pour lire, ligne par ligne. Échap revient à la liste des chapitres.",
                     {QString::number(chapitre.lignes.size())}));
    }
    // The list takes the title as its accessible name, so a screen reader can tell the two levels
    // apart.
    m_table->setAccessibleName(m_titre->text());
}

void Guide::annoncerPosition() {
    annoncer(m_titre->text() + QStringLiteral(". ") + m_consigne->text());
}

void Guide::montrer() {
    m_chapitreOuvert.reset();
    majTitres();
    m_modele->recharger();
    // The reset has just cleared the selection; choosing a row before the focus arrives gives the
    // arrow keys a starting point.
    m_table->selectionnerLigne(0);
    if (QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);
    annoncerPosition();
}

void Guide::afficher() {
    montrer();
    QEventLoop boucle;
    // Points to a local variable, so it is set just for the wait and cleared after it. When
    // montrer() is used alone it stays null, and fermer() merely hides the window.
    m_boucle = &boucle;
    boucle.exec();
    m_boucle = nullptr;
}

void Guide::ouvrirChapitre() {
    // Return on a line of an open chapter does nothing.
    if (m_chapitreOuvert)
        return;
    // Read before the model is reset, which would lose the selection.
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_chapitres.size())
        return;
    m_chapitreOuvert = ligne;
    majTitres();
    m_modele->recharger();
    m_table->selectionnerLigne(0);
    annoncerPosition();
}

void Guide::revenirAuxChapitres() {
    if (!m_chapitreOuvert) {
        fermer();
        return;
    }
    // Saved before the level changes, so that the list returns to the chapter just left and not to
    // the first one.
    const int chapitre = *m_chapitreOuvert;
    m_chapitreOuvert.reset();
    majTitres();
    m_modele->recharger();
    m_table->selectionnerLigne(chapitre);
    annoncer(traduire("Liste des chapitres."));
}

void Guide::fermer() {
    hide();
    if (m_boucle)
        m_boucle->quit();
}

// Ignoring the event leaves the work to fermer(), which hides the window and also ends the wait in
// afficher().
void Guide::closeEvent(QCloseEvent* evenement) {
    // The close button hides the manual from either level; the caller drops it.
    evenement->ignore();
    fermer();
}

#include "app/widgets/PageInterne.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/CaseACocher.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/TexteALire.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QPointer<QWidget> PageInterne::fenetreHote;

namespace {
// What the host showed before the first page of a sequence.
struct Sauvegarde {
    bool active = false;
    QPointer<QWidget> hote;
    QPointer<QWidget> centrale;              // a main window's central widget, taken out
    QList<QPointer<QWidget>> enfantsMasques; // other hosts: the children hidden under the page
    std::optional<QSize> taille;
    QPointer<QWidget> focus;
    QPointer<QWidget> mandataire; // the host's focus proxy, which is in the hidden content
};

Sauvegarde& sauvegarde() {
    static Sauvegarde s;
    return s;
}

// The page shown now (a main window's central widget, or a child covering another host).
QPointer<QWidget>& vueCourante() {
    static QPointer<QWidget> vue;
    return vue;
}

// The page whose loop runs innermost now, if any.
QPointer<PageInterne>& pageEnCours() {
    static QPointer<PageInterne> page;
    return page;
}

// Keeps a page that is not a main window's central widget covering the whole host.
class Recouvrement : public QObject {
public:
    explicit Recouvrement(QWidget* vue) : QObject(vue), m_vue(vue) { vue->parentWidget()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::Resize && m_vue && objet == m_vue->parentWidget())
            m_vue->setGeometry(m_vue->parentWidget()->rect());
        return QObject::eventFilter(objet, evenement);
    }

private:
    QPointer<QWidget> m_vue;
};

QWidget* creerHote() {
    auto* hote = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    hote->setWindowTitle(QStringLiteral("corvelune"));
    hote->setAttribute(Qt::WA_DeleteOnClose, false);
    hote->resize(PageInterne::kLargeurMin, PageInterne::kHauteurMin);
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        hote->move(ecran->availableGeometry().center() - hote->rect().center());
    return hote;
}

QLabel* etiquette(const QString& texte, int ecartTaille, bool gras, bool retour) {
    auto* label = new QLabel(texte);
    QFont police = label->font();
    if (police.pointSizeF() > 0)
        police.setPointSizeF(police.pointSizeF() + ecartTaille);
    police.setBold(gras);
    label->setFont(police);
    label->setWordWrap(retour);
    if (retour)
        label->setMaximumWidth(PageInterne::kLargeurContenu);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

ResultatPage PageInterne::afficherPage(const QString& titre, const QString& consigne, const QList<ChampPage>& champs,
                                       const std::optional<QString>& texte, const QList<QPair<QString, bool>>& cases,
                                       const QStringList& actions, std::optional<int> champInitial) {
    return afficherPage(DemandePage{titre, consigne, champs, texte, cases, actions, champInitial});
}

ResultatPage PageInterne::afficherPage(const DemandePage& demande) {
    return Dialogues::courant().afficherPage(demande);
}

PageInterne::PageInterne(const DemandePage& demande)
    : m_demande(demande), m_choix(demande.actions.isEmpty() ? 0 : int(demande.actions.size()) - 1) {}

PageInterne::~PageInterne() = default;

ResultatPage PageInterne::montrer(const DemandePage& demande) {
    PageInterne page(demande);

    if (!fenetreHote)
        fenetreHote = creerHote();
    QWidget* hote = fenetreHote;
    auto* principale = qobject_cast<QMainWindow*>(hote);

    // Content area before this page, to keep a wider window as wide, and what a main window
    // adds around it (menu bar, status bar).
    QSize zoneAvant = hote->size();
    int supplement = 0;
    if (principale) {
        QWidget* centrale = principale->centralWidget();
        zoneAvant = centrale ? centrale->size() : QSize();
        supplement = centrale && hote->isVisible() ? hote->height() - centrale->height()
                     : principale->menuWidget()    ? principale->menuWidget()->sizeHint().height()
                                                   : 0;
    }

    Sauvegarde& s = sauvegarde();
    // A host that went (or was replaced) since the last page starts a new sequence.
    if (s.active && s.hote != hote)
        s = Sauvegarde();
    if (!s.active) {
        s.active = true;
        s.hote = hote;
        if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == hote)
            s.focus = focus;
        else
            s.focus = hote->focusWidget();
        s.taille =
            hote->isVisible() || hote->testAttribute(Qt::WA_Resized) ? std::optional(hote->size()) : std::nullopt;
        // The host's focus proxy (the home's list) is hidden with its content: Tab in the page
        // would otherwise land on it, out of sight, and the screen reader read the hidden list.
        s.mandataire = hote->focusProxy();
        hote->setFocusProxy(nullptr);
        if (principale) {
            // Kept as a hidden child, so it goes with the window if the window goes first.
            s.centrale = principale->takeCentralWidget();
            if (s.centrale) {
                s.centrale->setParent(principale);
                s.centrale->hide();
            }
        } else {
            s.enfantsMasques.clear();
            for (QWidget* enfant : hote->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (enfant->isWindow() || enfant->isHidden())
                    continue;
                s.enfantsMasques << enfant;
                enfant->hide();
            }
        }
    }

    // The previous page of the sequence goes.
    QWidget* vue = page.construireVue();
    if (principale) {
        delete principale->takeCentralWidget(); // the previous page, now rather than later
        principale->setCentralWidget(vue);
    } else {
        delete vueCourante();
        vue->setParent(hote);
        new Recouvrement(vue);
        vue->setGeometry(hote->rect());
        vue->show();
    }
    vueCourante() = vue;
    page.m_fenetreActive = hote;

    // Height from the page's content, within bounds; never narrower than before or than 520.
    const int hauteur = std::clamp(page.m_hauteurNaturelle, kHauteurMin, kHauteurMax);
    const int largeur = std::max(kLargeurMin, zoneAvant.isValid() ? zoneAvant.width() : kLargeurMin);
    hote->resize(largeur, hauteur + supplement);

    hote->show();
    hote->raise();
    hote->activateWindow();

    // Focus: the field asked for, else the first field, else the action list.
    QWidget* focus = page.m_table;
    if (!page.m_champs.isEmpty()) {
        const int index =
            demande.champInitial && *demande.champInitial >= 0 && *demande.champInitial < page.m_champs.size()
                ? *demande.champInitial
                : 0;
        focus = page.m_champs.at(index);
    }
    focus->setFocus(Qt::OtherFocusReason);

    annoncer(demande.titre + QStringLiteral(". ") + demande.consigne);

    hote->installEventFilter(&page);
    QEventLoop boucle;
    page.m_boucle = &boucle;
    const QPointer<PageInterne> englobante = pageEnCours();
    pageEnCours() = &page;
    QPointer<QWidget> gardeHote = hote;
    // A host destroyed under the page, or the page replaced by another one shown meanwhile (from
    // a menu command), ends it as Escape would: nothing is left waiting on a page no one sees.
    const auto finHote = QObject::connect(hote, &QObject::destroyed, &boucle, [&page] { page.choisirDerniere(); });
    const auto finVue = QObject::connect(vue, &QObject::destroyed, &boucle, [&page] { page.choisirDerniere(); });
    boucle.exec();
    pageEnCours() = englobante;
    QObject::disconnect(finHote);
    QObject::disconnect(finVue);
    page.m_boucle = nullptr;
    if (gardeHote)
        gardeHote->removeEventFilter(&page);

    ResultatPage resultat;
    resultat.choix = page.m_choix;
    for (const auto& champ : page.m_champs)
        resultat.valeurs << (champ ? champ->text() : QString());
    for (const auto& caseACocher : page.m_cases)
        resultat.cases << (caseACocher && caseACocher->isChecked());
    return resultat;
}

QWidget* PageInterne::restaurerFenetreHote() {
    QWidget* hote = fenetreHote;
    Sauvegarde& s = sauvegarde();
    if (s.active && s.hote != hote)
        s = Sauvegarde();
    if (!hote) {
        s = Sauvegarde();
        return nullptr;
    }
    if (s.active) {
        if (auto* principale = qobject_cast<QMainWindow*>(hote)) {
            delete principale->takeCentralWidget();
            if (s.centrale) {
                principale->setCentralWidget(s.centrale);
                s.centrale->show();
            }
        } else {
            delete vueCourante();
            for (const auto& enfant : s.enfantsMasques)
                if (enfant)
                    enfant->show();
        }
        if (s.taille)
            hote->resize(*s.taille);
        if (s.mandataire)
            hote->setFocusProxy(s.mandataire);
        // The focus goes back where it was, else to the first control of the host.
        QWidget* focus = s.focus;
        for (QWidget* w = hote->nextInFocusChain(); !focus && w && w != hote; w = w->nextInFocusChain())
            if (w->isVisibleTo(hote) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                focus = w;
        if (focus && focus->isVisibleTo(hote))
            focus->setFocus(Qt::OtherFocusReason);
    }
    vueCourante() = nullptr;
    s = Sauvegarde();
    return hote;
}

bool PageInterne::terminerPageEnCours() {
    PageInterne* page = pageEnCours();
    if (!page || !page->m_boucle)
        return false;
    page->choisirDerniere();
    return true;
}

const PageInterne* PageInterne::pageEnAttente() {
    const PageInterne* page = pageEnCours();
    return page && page->m_boucle ? page : nullptr;
}

QWidget* PageInterne::construireVue() {
    auto* defilement = new QScrollArea;
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setWidgetResizable(true);
    defilement->setFocusPolicy(Qt::NoFocus);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* contenu = new QWidget;
    auto* pile = new QVBoxLayout(contenu);
    pile->setSpacing(10);
    pile->setContentsMargins(16, 16, 16, 16);
    pile->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QPointer<PageInterne> moi(this);
    const auto premiere = [moi] {
        if (moi)
            moi->choisirPremiere();
    };
    const auto derniere = [moi] {
        if (moi)
            moi->choisirDerniere();
    };

    auto* titre = etiquette(m_demande.titre, 5, true, true);
    titre->setAccessibleName(m_demande.titre);
    pile->addWidget(titre);

    if (!m_demande.consigne.isEmpty())
        pile->addWidget(etiquette(m_demande.consigne, 1, false, true));

    for (const ChampPage& champ : m_demande.champs) {
        auto* libelle = etiquette(champ.titre, 0, false, true);
        auto* saisie = new QLineEdit(champ.valeur);
        saisie->setEchoMode(champ.secret ? QLineEdit::Password : QLineEdit::Normal);
        saisie->setAccessibleName(champ.titre);
        saisie->setFixedWidth(kLargeurContenu);
        libelle->setBuddy(saisie);
        saisie->installEventFilter(this);
        pile->addWidget(libelle);
        pile->addWidget(saisie);
        m_champs << saisie;
    }

    if (m_demande.texte) {
        auto* long_ = new TexteALire(*m_demande.texte);
        long_->setAccessibleName(m_demande.titre);
        long_->setFixedSize(kLargeurContenu, 220);
        QFont police = long_->font();
        police.setPointSize(13);
        long_->setFont(police);
        long_->surEntree = premiere;
        long_->surEchap = derniere;
        pile->addWidget(long_);
    }

    for (const auto& [libelle, coche] : m_demande.cases) {
        auto* caseACocher = new CaseACocher(libelle);
        caseACocher->setChecked(coche);
        caseACocher->surEntree = premiere;
        caseACocher->surEchap = derniere;
        pile->addWidget(caseACocher);
        m_cases << caseACocher;
    }

    pile->addWidget(etiquette(traduire("Flèches pour choisir, Entrée pour valider."), 0, false, true));

    m_table = new KeyTableView;
    m_table->setAccessibleName(m_demande.titre);
    m_table->definirHauteurLigne(kHauteurAction);
    QFont police = m_table->font();
    if (police.pointSizeF() > 0)
        police.setPointSizeF(police.pointSizeF() + 2);
    m_table->setFont(police);
    m_table->setFixedSize(kLargeurContenu, int(std::min<qsizetype>(m_demande.actions.size(), 6)) * kHauteurAction + 6);
    m_table->definirLignes(m_demande.actions);
    m_table->selectionnerLigne(0);
    m_table->onActivate = [moi] {
        if (!moi)
            return;
        const int ligne = moi->m_table->ligneSelectionnee();
        if (ligne >= 0 && ligne < moi->m_demande.actions.size())
            moi->choisir(ligne);
    };
    m_table->onCancel = derniere;
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            choisir(index.row());
    });
    pile->addWidget(m_table);

    defilement->setWidget(contenu);
    m_hauteurNaturelle = contenu->sizeHint().height();
    return defilement;
}

void PageInterne::choisir(int index) {
    m_choix = index;
    if (m_boucle)
        m_boucle->quit();
}

void PageInterne::choisirPremiere() {
    if (!m_demande.actions.isEmpty())
        choisir(0);
}

void PageInterne::choisirDerniere() {
    // Escape always leaves, even from a page given no action, so the user is never stuck.
    choisir(m_demande.actions.isEmpty() ? 0 : int(m_demande.actions.size()) - 1);
}

bool PageInterne::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == m_fenetreActive && evenement->type() == QEvent::Close && m_boucle) {
        // Closing the host while a page waits answers like Escape; the window stays.
        evenement->ignore();
        choisirDerniere();
        return true;
    }
    auto* champ = qobject_cast<QLineEdit*>(objet);
    if (!champ || (evenement->type() != QEvent::KeyPress && evenement->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(objet, evenement);
    auto* touche = static_cast<QKeyEvent*>(evenement);
    const bool entree = touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
    const bool echap = touche->key() == Qt::Key_Escape;
    if (!entree && !echap)
        return QObject::eventFilter(objet, evenement);
    evenement->accept();
    if (evenement->type() == QEvent::ShortcutOverride)
        return true;
    if (echap) {
        choisirDerniere();
        return true;
    }
    const qsizetype position = m_champs.indexOf(champ);
    if (position >= 0 && position + 1 < m_champs.size()) {
        if (m_fenetreActive && m_champs.at(position + 1))
            m_champs.at(position + 1)->setFocus(Qt::TabFocusReason);
    } else {
        choisirPremiere();
    }
    return true;
}

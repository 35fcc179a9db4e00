#include "app/ui/Accueil.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/PageInterne.h"
#include "app/widgets/PhraseVue.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Indexes are what the dispatcher receives: never reorder.
constexpr const char* kOutils[] = {
    cleTraduction("Navigateur de sites"),
    cleTraduction("Calculatrice"),
    cleTraduction("Téléchargeur de vidéos"),
    cleTraduction("Programme TV"),
    cleTraduction("Radio"),
    cleTraduction("Podcasts"),
    cleTraduction("Lecteur de documents"),
    cleTraduction("Contacts"),
    cleTraduction("Chat"),
    cleTraduction("Accéder à la liste des fonctions"),
    cleTraduction("Options"),
    cleTraduction("À propos de corvelune"),
};
} // namespace

QStringList Accueil::tousLesOutils() {
    QStringList titres;
    for (const char* cle : kOutils)
        titres << traduire(cle);
    return titres;
}

QStringList Accueil::outilsVisibles(bool contactsActif) {
    QStringList titres = tousLesOutils();
    if (!contactsActif)
        titres.removeAll(traduire("Contacts"));
    return titres;
}

Accueil::Accueil(bool contactsActif, QObject* parent)
    : QObject(parent), m_outils(outilsVisibles(contactsActif)), m_fenetre(std::make_unique<QMainWindow>()) {
    m_fenetre->setWindowTitle(QStringLiteral("corvelune"));
    m_fenetre->setMinimumSize(420, 320);
    m_fenetre->resize(480, 380);

    auto* contenu = new QWidget;
    m_contenu = contenu;
    auto* pile = new QVBoxLayout(contenu);
    pile->setContentsMargins(16, 16, 16, 16);
    pile->setSpacing(10);

    auto* consigne = new LigneEtat(traduire("Accueil de corvelune. Flèches pour choisir, Entrée pour ouvrir. Depuis un "
                                            "outil, Commande 0 ramène ici. Commande Q pour quitter."));
    consigne->setWordWrap(true);
    pile->addWidget(consigne);

    m_table = new KeyTableView;
    m_table->setAccessibleName(traduire("Accueil de corvelune"));
    QFont police = m_table->font();
    police.setPointSizeF(police.pointSizeF() + 2);
    m_table->setFont(police);
    m_table->definirHauteurLigne(30);
    m_table->definirLignes(m_outils);
    QPointer<Accueil> moi(this);
    m_table->onActivate = [moi] {
        if (moi)
            moi->valider();
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { valider(); });
    pile->addWidget(m_table, 1);

    m_fenetre->setCentralWidget(contenu);
    m_fenetre->setFocusProxy(m_table);
    m_fenetre->installEventFilter(this);
    m_table->selectionnerLigne(0);
}

Accueil::~Accueil() = default;

QMainWindow* Accueil::fenetre() const {
    return m_fenetre.get();
}

void Accueil::afficher() {
    // A form page still in this window (the user went home or to a tool from it) would leave
    // the list hidden and the focus nowhere: give the page up as Escape would, list back.
    if (PageInterne::fenetreHote == m_fenetre.get() && m_fenetre->centralWidget() != m_contenu) {
        PageInterne::terminerPageEnCours();
        PageInterne::restaurerFenetreHote();
    }
    const int ligne = m_table->ligneSelectionnee();
    m_table->definirLignes(m_outils);
    m_table->selectionnerLigne(ligne >= 0 && ligne < m_outils.size() ? ligne : 0);

    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);

    const int choisie = m_table->ligneSelectionnee();
    annoncerVue(traduire("Accueil de corvelune. ") +
                PhraseVue::ligne(m_table, choisie >= 0 ? m_outils.at(choisie) : QString()));
}

void Accueil::masquer() {
    m_fenetre->hide();
}

void Accueil::valider() {
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_outils.size() || !surChoix)
        return;
    const int index = int(tousLesOutils().indexOf(m_outils.at(ligne)));
    surChoix(index >= 0 ? index : ligne);
}

void Accueil::agrandirPourLignes() {
    // At its first show the window gets its menu bar, and its rows the height their font gives
    // them: it grows by what its list lacks to show every row whole. The bar, given during this
    // show, would appear only once the event loop turns: shown now, so that the rows are
    // measured below it.
    if (QWidget* barre = m_fenetre->menuWidget(); barre && !barre->testAttribute(Qt::WA_WState_ExplicitShowHide))
        barre->show();
    m_fenetre->ensurePolished();
    if (QLayout* cadre = m_fenetre->layout()) {
        cadre->invalidate();
        cadre->activate();
    }
    m_contenu->layout()->activate();
    const int manque = m_table->hauteurToutesLignes() - m_table->height();
    if (manque > 0)
        m_fenetre->resize(m_fenetre->width(), m_fenetre->height() + manque);
}

bool Accueil::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == m_fenetre.get() && evenement->type() == QEvent::Show && !m_lignesAjustees) {
        m_lignesAjustees = true;
        agrandirPourLignes();
    }
    // Closing home is how the user quits; the quit path decides what happens next.
    if (objet == m_fenetre.get() && evenement->type() == QEvent::Close && surQuitter) {
        surQuitter();
        return false;
    }
    return QObject::eventFilter(objet, evenement);
}

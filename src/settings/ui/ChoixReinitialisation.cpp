#include "settings/ui/ChoixReinitialisation.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/BoutonClavier.h"
#include "app/widgets/KeyTableView.h"
#include "platform/LecteurEcran.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Long enough for the screen reader to have taken the dialog and its starting row (Orca queues
// them up to about a second after they are shown, later on a busy machine), so that they come
// before the instruction and a key cuts only it. Its reading lasts longer than this wait: the
// instruction, queued behind it, starts no later for it.
constexpr int kDelaiConsigneMs = 2000;

QString consigne() {
    return traduire("Réinitialiser les préférences. Espace ou Entrée coche une ligne. Pour valider : la dernière ligne "
                    "de la liste, ou le bouton Réinitialiser les éléments cochés, avec Tabulation.");
}
} // namespace

ChoixReinitialisation::ChoixReinitialisation(const QList<PreferenceCorvelune>& preferences, QWidget* parent)
    : QDialog(parent), m_preferences(preferences) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(traduire("Réinitialiser les préférences"));
    setModal(true);
    setFixedSize(640, 340);

    m_table = new KeyTableView(this);
    m_table->definirHauteurLigne(26);
    m_table->setMinimumHeight(260);
    m_table->setAccessibleName(traduire("Réinitialiser les préférences"));
    m_table->installEventFilter(this);
    QPointer<ChoixReinitialisation> moi(this);
    m_table->onActivate = [moi] {
        if (moi)
            moi->entree();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->reject();
    };
    m_table->onTab = [moi] {
        if (moi)
            moi->allerAuBouton();
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { entree(); });

    m_boutonAnnuler = new BoutonClavier(traduire("Annuler"), this);
    m_boutonReinitialiser = new BoutonClavier(traduire("Réinitialiser les éléments cochés"), this);
    m_boutonReinitialiser->setAccessibleName(traduire("Réinitialiser les éléments cochés"));
    for (QPushButton* bouton : {m_boutonAnnuler, m_boutonReinitialiser}) {
        bouton->setAutoDefault(false);
        bouton->setDefault(false);
    }
    connect(m_boutonAnnuler, &QPushButton::clicked, this, &ChoixReinitialisation::reject);
    connect(m_boutonReinitialiser, &QPushButton::clicked, this, &ChoixReinitialisation::boutonValider);

    auto* boutons = new QHBoxLayout;
    boutons->setSpacing(12);
    boutons->addStretch();
    boutons->addWidget(m_boutonAnnuler);
    boutons->addWidget(m_boutonReinitialiser);
    auto* pile = new QVBoxLayout(this);
    pile->setSpacing(12);
    pile->setContentsMargins(12, 12, 12, 12);
    pile->addWidget(m_table, 1);
    pile->addLayout(boutons);
    // Tab leads from the list to the validate button (announced), then "Annuler", then back;
    // Shift-Tab walks the same loop backwards, so every control is reached both ways.
    QWidget::setTabOrder(m_table, m_boutonReinitialiser);
    QWidget::setTabOrder(m_boutonReinitialiser, m_boutonAnnuler);
    QWidget::setTabOrder(m_boutonAnnuler, m_table);

    remplir(m_preferences.isEmpty() ? 0 : 1);

    m_consigne.setSingleShot(true);
    m_consigne.setInterval(kDelaiConsigneMs);
    connect(&m_consigne, &QTimer::timeout, this, [this] {
        if (isVisible())
            annoncer(consigne());
    });
}

void ChoixReinitialisation::remplir(int ligne) {
    QStringList lignes;
    lignes << (toutCoche() ? traduire("Tout décocher") : traduire("Tout cocher"));
    for (int i = 0; i < m_preferences.size(); ++i)
        lignes << libelle(m_preferences.at(i)) + QStringLiteral(", ") +
                      (m_cochees.contains(i) ? traduire("coché") : traduire("non coché"));
    lignes << (m_cochees.isEmpty()
                   ? traduire("Réinitialiser les éléments cochés (aucun pour l’instant)")
                   : traduire("Réinitialiser les éléments cochés (%@)", {QString::number(m_cochees.size())}));
    // The same rows with their new words: a box ticked is told to the screen reader as a state
    // change of its row.
    m_table->remplacerTextes(lignes);
    for (int i = 0; i < m_preferences.size(); ++i)
        m_table->definirCoche(i + 1, m_cochees.contains(i));
    m_table->selectionnerLigne(ligne);
}

bool ChoixReinitialisation::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == m_table && evenement->type() == QEvent::KeyPress) {
        // A key pressed before the instruction began means the user is on their way: it is not said.
        m_consigne.stop();
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche == Qt::Key_Space) {
            basculer();
            return true;
        }
        if (touche == Qt::Key_Backtab) {
            m_boutonAnnuler->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

void ChoixReinitialisation::basculer() {
    const int ligne = m_table->ligneSelectionnee();
    const int derniere = int(m_preferences.size()) + 1;
    if (ligne < 0)
        return;
    if (ligne == derniere) {
        entree();
        return;
    }
    if (ligne == 0) {
        if (toutCoche()) {
            m_cochees.clear();
        } else {
            for (int i = 0; i < m_preferences.size(); ++i)
                m_cochees.insert(i);
        }
        remplir(0);
        annoncer(m_cochees.isEmpty() ? traduire("Tout est décoché") : traduire("Tout est coché"));
        return;
    }
    const int index = ligne - 1;
    const bool coche = !m_cochees.contains(index);
    if (coche)
        m_cochees.insert(index);
    else
        m_cochees.remove(index);
    remplir(ligne);
    annoncer(coche ? traduire("Coché") : traduire("Non coché"));
}

void ChoixReinitialisation::entree() {
    const int ligne = m_table->ligneSelectionnee();
    if (ligne != int(m_preferences.size()) + 1) {
        basculer();
        return;
    }
    if (m_cochees.isEmpty()) {
        annoncer(traduire("Aucun élément coché. Cochez d’abord ce que vous voulez réinitialiser, avec Espace."));
        return;
    }
    valider();
}

void ChoixReinitialisation::boutonValider() {
    if (m_cochees.isEmpty()) {
        annoncer(traduire("Aucun élément coché. Cochez d’abord ce que vous voulez réinitialiser, avec Espace."));
        m_table->setFocus(Qt::OtherFocusReason);
        return;
    }
    valider();
}

void ChoixReinitialisation::valider() {
    QList<PreferenceCorvelune> choix;
    for (int i = 0; i < m_preferences.size(); ++i) {
        if (m_cochees.contains(i))
            choix.append(m_preferences.at(i));
    }
    m_resultat = choix;
    hide();
    done(QDialog::Accepted);
}

void ChoixReinitialisation::reject() {
    m_resultat.reset();
    QDialog::reject();
}

void ChoixReinitialisation::allerAuBouton() {
    m_boutonReinitialiser->setFocus(Qt::TabFocusReason);
    if (m_cochees.isEmpty())
        annoncer(traduire("Bouton Réinitialiser les éléments cochés. Aucun élément coché pour l’instant."));
    else
        annoncer(traduire("Bouton Réinitialiser les éléments cochés : %@. Espace pour valider.",
                          {QString::number(m_cochees.size())}));
}

std::optional<QList<PreferenceCorvelune>> ChoixReinitialisation::executer() {
    m_resultat.reset();
    show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::ActiveWindowFocusReason);
    // Said at once, the instruction would hold back the screen reader's reading of the dialog and
    // of the row the list starts on, and a key pressed meanwhile would drop that reading.
    if (LecteurEcran::actif())
        m_consigne.start();
    else
        annoncer(consigne());
    exec();
    m_consigne.stop();
    return m_resultat;
}

/*
 * Runs the browser of saved calculations, where one table shows either the days or the lines of
 * one day. m_jourOuvert selects the level: empty for the days, otherwise an index into m_jours.
 * After it changes, mettreAJourTextes and recharger run before a row is selected and the title is
 * announced. A deletion goes to the file first, then to surSuppression, then to the copy in
 * memory, so a failure leaves the list as it was.
 */
#include "calculator/ui/CalculsEnregistres.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "calculator/ui/Calculatrice.h"
#include "platform/Dialogues.h"

#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace JoursEnregistres;

CalculsEnregistres::CalculsEnregistres(const QString& dossier, QWidget* parent) : QDialog(parent), m_dossier(dossier) {
    setWindowTitle(traduire("Calculs enregistrés"));
    setModal(true);
    resize(600, 440);

    auto* pile = colonneOutil(this, 8);

    m_titre = new QLabel(this);
    mettreEnTitre(m_titre, 1);

    m_consigne = new LigneEtat(this);
    m_consigne->setWordWrap(true);
    m_consigne->setForegroundRole(QPalette::PlaceholderText);

    m_table = new KeyTableView(this);
    m_modele = new QStandardItemModel(m_table);
    m_table->setModel(m_modele);
    m_table->definirHauteurLigne(26);

    pile->addWidget(m_titre);
    pile->addWidget(m_consigne);
    pile->addWidget(m_table, 1);

    // The QPointer becomes null once the dialog is destroyed, so a closure the table calls after
    // that does nothing.
    const QPointer<CalculsEnregistres> moi(this);
    m_table->onActivate = [moi] {
        if (moi)
            moi->activer();
    };
    m_table->onDelete = [moi] {
        if (moi)
            moi->supprimerLigne();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->revenir();
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { activer(); });

    chargerJours();
}

CalculsEnregistres::~CalculsEnregistres() = default;

void CalculsEnregistres::chargerJours() {
    m_jours = JoursEnregistres::chargerJours(m_dossier);
}

QString CalculsEnregistres::libelleListeJour(const JourEnregistre& jour) const {
    return libelleJour(jour.date) + QStringLiteral(", ") + libelleNombre(jour.lignes.size());
}

void CalculsEnregistres::mettreAJourTextes() {
    if (!m_jourOuvert) {
        m_titre->setText(m_jours.size() == 1 ? traduire("1 jour de calculs")
                                             : traduire("%@ jours de calculs", {QString::number(m_jours.size())}));
        m_consigne->setText(traduire("Entrée ouvre les calculs du jour. Échap ferme."));
    } else {
        // The index must still point into m_jours, which is why supprimerLigne resets m_jourOuvert
        // when it removes the day.
        const JourEnregistre& jour = m_jours[*m_jourOuvert];
        m_titre->setText(libelleJour(jour.date) + QStringLiteral(" — ") + libelleNombre(jour.lignes.size()));
        m_consigne->setText(traduire("Entrée reprend le résultat dans la calculatrice. Suppr supprime le calcul. "
                                     "Échap revient à la liste des jours."));
    }
    m_table->setAccessibleName(m_titre->text());
}

// Rows are appended in the order of m_jours or of the day's lines, so activer and supprimerLigne
// can use the selected row number as an index. Callers select a row again afterwards, because the
// old rows are gone.
void CalculsEnregistres::recharger() {
    m_modele->clear();
    const auto ajouter = [this](const QString& texte, const QString& parle) {
        auto* element = new QStandardItem(texte);
        element->setData(parle, Qt::AccessibleTextRole);
        element->setEditable(false);
        m_modele->appendRow(element);
    };
    if (!m_jourOuvert) {
        for (const JourEnregistre& jour : std::as_const(m_jours)) {
            const QString texte = libelleListeJour(jour);
            ajouter(texte, texte);
        }
    } else {
        for (const QString& ligne : std::as_const(m_jours[*m_jourOuvert].lignes))
            ajouter(ligne, ligneParlee(ligne));
    }
}

void CalculsEnregistres::afficherModal() {
    m_jourOuvert.reset();
    mettreAJourTextes();
    recharger();
    if (!m_jours.isEmpty())
        m_table->selectionnerLigne(0);
    show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);
    // This has to come before exec, which returns only when the dialog closes.
    annoncer(traduire("Calculs enregistrés. %@. %@", {m_titre->text(), m_consigne->text()}));
    exec();
}

void CalculsEnregistres::activer() {
    const int ligne = m_table->ligneSelectionnee();
    if (!m_jourOuvert) {
        if (ligne < 0 || ligne >= m_jours.size())
            return;
        m_jourOuvert = ligne;
        mettreAJourTextes();
        recharger();
        m_table->selectionnerLigne(0);
        annoncer(m_titre->text() + QStringLiteral(". ") + m_consigne->text());
        return;
    }
    const QStringList& lignes = m_jours[*m_jourOuvert].lignes;
    if (ligne < 0 || ligne >= lignes.size())
        return;
    const QString& texte = lignes[ligne];
    // The last separator is the one before the result: in "2 + 3 = 5" it starts at 5, and the text
    // from 8 on is "5". Without a separator m_repris stays empty, and the window still closes as
    // accepted.
    const qsizetype egal = texte.lastIndexOf(QStringLiteral(" = "));
    if (egal >= 0)
        m_repris = texte.mid(egal + 3);
    QDialog::accept();
}

void CalculsEnregistres::revenir() {
    if (!m_jourOuvert) {
        QDialog::reject();
        return;
    }
    // Kept before the reset, so that the day just left is selected again in the list.
    const int jour = *m_jourOuvert;
    m_jourOuvert.reset();
    mettreAJourTextes();
    recharger();
    m_table->selectionnerLigne(std::min(jour, int(m_jours.size()) - 1));
    annoncer(traduire("Liste des jours."));
}

void CalculsEnregistres::supprimerLigne() {
    if (!m_jourOuvert) {
        annoncer(traduire("Ouvrez d’abord un jour avec Entrée."));
        return;
    }
    const int indexJour = *m_jourOuvert;
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_jours[indexJour].lignes.size())
        return;
    // A copy, not a reference: the text is still announced after removeAt has taken the line out
    // of the list.
    const QString texte = m_jours[indexJour].lignes[ligne];
    if (!confirmerSuppression(texte)) {
        m_table->setFocus(Qt::OtherFocusReason);
        annoncer(traduire("Suppression annulée."));
        return;
    }
    // An error stops here with m_jours untouched, so the line stays on screen.
    if (const auto erreur = JoursEnregistres::supprimerLigne(m_jours[indexJour].chemin, texte)) {
        Dialogues::courant().alerte(traduire("Suppression impossible"), *erreur, {traduire("OK")}, 0);
        m_table->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QDate date = m_jours[indexJour].date;
    if (surSuppression)
        surSuppression(date, texte);
    m_jours[indexJour].lignes.removeAt(ligne);
    m_table->setFocus(Qt::OtherFocusReason);
    if (!m_jours[indexJour].lignes.isEmpty()) {
        mettreAJourTextes();
        recharger();
        // The next line moves up into the selected row. When the last of 3 lines (row 2) goes,
        // min(2, 1) selects row 1.
        m_table->selectionnerLigne(std::min(ligne, int(m_jours[indexJour].lignes.size()) - 1));
        annoncer(traduire("Calcul supprimé : %@.", {ligneParlee(texte)}));
        return;
    }
    // A day with no lines left leaves the list, and m_jourOuvert must be emptied before the texts
    // are rebuilt, or it would point at another day or past the end.
    m_jours.removeAt(indexJour);
    m_jourOuvert.reset();
    if (m_jours.isEmpty()) {
        annoncer(traduire("Calcul supprimé. Plus aucun calcul enregistré."));
        QDialog::reject();
        return;
    }
    mettreAJourTextes();
    recharger();
    m_table->selectionnerLigne(std::min(indexJour, int(m_jours.size()) - 1));
    annoncer(traduire("Calcul supprimé. Plus aucun calcul ce jour-là, retour à la liste des jours."));
}

/*
 * Runs the calculator window: it builds the widgets, ties their keys to commands, and announces
 * the outcome of each command in words. Enter leads to calculer, which prepares the text, has
 * m_moteur evaluate it, then puts the line in the history, the journal, the table and the display.
 * m_historique, newest first, is the reference; the table is a copy that recharger rebuilds, and
 * m_rappel is a position in that same list. Code that changes the history must therefore call
 * recharger, reset m_rappel, and call historiqueVide when nothing is left.
 */
#include "calculator/ui/Calculatrice.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/FenetreOutil.h"
#include "app/widgets/FiltreAccessibilite.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "calculator/FormatCalcul.h"
#include "calculator/ReglagesCalculatrice.h"
#include "calculator/ui/CalculsEnregistres.h"
#include "calculator/ui/ChampCalcul.h"
#include "platform/Dialogues.h"
#include "platform/Espace.h"
#include "platform/Horloge.h"
#include "platform/PressePapiers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <exception>

using namespace FormatCalcul;

namespace {
// A calculation as the history shows it: "2+3 = 5".
QString texteAffiche(const LigneCalcul& ligne) {
    return ligne.calcul + QStringLiteral(" = ") + ligne.resultat;
}

QString aucunCalcul() {
    return traduire("Aucun calcul pour l’instant.");
}

// A size of 0 keeps the base font's own size, as the history table asks.
QFont policeChiffres(const QFont& base, qreal taille, QFont::Weight graisse) {
    QFont police = base;
    if (taille > 0)
        police.setPointSizeF(taille);
    police.setWeight(graisse);
    return police;
}
} // namespace

// True only for the second button, index 1; any other answer counts as a refusal.
bool confirmerSuppression(const QString& texte) {
    return Dialogues::courant().alerte(traduire("Supprimer ce calcul ?"), texte,
                                       {traduire("Annuler"), traduire("Supprimer")}, 0) == 1;
}

std::unique_ptr<ContratCalculatrice> creerCalculatrice() {
    return std::make_unique<Calculatrice>();
}

// The order matters: the texts depend on the mode and angle just read, and are written into
// widgets that construireFenetre creates.
Calculatrice::Calculatrice() {
    m_moteur.mode = ReglagesCalculatrice::lireMode();
    m_moteur.angle = ReglagesCalculatrice::lireAngle();
    construireFenetre();
    mettreAJourTextes();
}

Calculatrice::~Calculatrice() = default;

void Calculatrice::construireFenetre() {
    m_fenetre = std::make_unique<FenetreOutil>();
    m_fenetre->resize(640, 540);
    m_fenetre->setMinimumSize(440, 380);
    m_fenetre->surFermeture = relaisFermeture(this);

    auto* contenu = new QWidget(m_fenetre.get());
    auto* pile = colonneOutil(contenu, 10);

    m_titre = new QLabel(contenu);
    mettreEnTitre(m_titre);

    m_champ = new ChampCalcul(contenu);
    m_champ->setPlaceholderText(traduire("Tapez un calcul, puis Entrée"));
    m_champ->setFont(policeChiffres(m_champ->font(), 22, QFont::Normal));
    m_champ->setAccessibleName(traduire("Calcul"));

    m_affichage = new QLabel(aucunCalcul(), contenu);
    m_affichage->setFont(policeChiffres(m_affichage->font(), 22, QFont::DemiBold));
    m_affichage->setWordWrap(true);

    m_titreHistorique = new QLabel(traduire("Historique"), contenu);
    QFont policeHistorique = m_titreHistorique->font();
    policeHistorique.setBold(true);
    m_titreHistorique->setFont(policeHistorique);

    m_table = new KeyTableView(contenu);
    m_modele = new QStandardItemModel(m_table);
    m_table->setModel(m_modele);
    m_table->setFont(policeChiffres(m_table->font(), 0, QFont::Normal));
    m_table->definirHauteurLigne(26);
    m_table->setMinimumHeight(160);
    m_table->setAccessibleName(traduire("Historique des calculs"));
    m_titreHistorique->setBuddy(m_table);

    m_aide = new LigneEtat(contenu);
    m_aide->setWordWrap(true);
    m_aide->setForegroundRole(QPalette::PlaceholderText);

    pile->addWidget(m_titre);
    pile->addWidget(m_champ);
    pile->addWidget(m_affichage);
    pile->addWidget(m_titreHistorique);
    // The stretch factor gives the table the extra height when the window grows.
    pile->addWidget(m_table, 1);
    pile->addWidget(m_aide);
    m_fenetre->setCentralWidget(contenu);

    // The widgets keep these callbacks, so each one goes through a QPointer, which becomes null
    // once the calculator is destroyed, rather than through a bare this.
    const QPointer<Calculatrice> moi(this);
    m_champ->surEntree = [moi] {
        if (moi)
            moi->calculer();
    };
    m_champ->surEchap = [moi] {
        if (moi)
            moi->vider();
    };
    // The history is newest first, so Up adds 1 to go towards older calculations and Down
    // subtracts 1.
    m_champ->surHaut = [moi] {
        if (moi)
            moi->rappeler(+1);
    };
    m_champ->surBas = [moi] {
        if (moi)
            moi->rappeler(-1);
    };
    m_table->onActivate = [moi] {
        if (moi)
            moi->reprendreLigne();
    };
    m_table->onDelete = [moi] {
        if (moi)
            moi->supprimerCalcul();
    };
    m_table->onTab = [moi] {
        if (moi)
            moi->m_champ->focaliser();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->vider();
    };
    // Passing this as the context object makes Qt drop the connection when the calculator is
    // destroyed, so the lambda can use it directly.
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { reprendreLigne(); });

    QWidget::setTabOrder(m_champ, m_table);
    m_champ->setFocus(Qt::OtherFocusReason);

    // There may be no screen at all, in which case the window keeps its default position.
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        QRect cadre = m_fenetre->frameGeometry();
        cadre.moveCenter(ecran->availableGeometry().center());
        m_fenetre->move(cadre.topLeft());
    }
}

// To be called after every change of mode or angle: the heading, the window title and the help
// line are all derived from the engine's state.
void Calculatrice::mettreAJourTextes() {
    const bool scientifique = m_moteur.mode == ModeCalcul::scientifique;
    m_titre->setText(scientifique ? traduire("Mode scientifique, angles en %@", {libelleAngle(m_moteur.angle)})
                                  : traduire("Mode classique"));
    m_fenetre->setWindowTitle(traduire("Calculatrice — mode %@", {libelleMode(m_moteur.mode)}));
    QString consigne = traduire("Entrée calcule. Flèche haut rappelle un ancien calcul. Échap vide toute la "
                                "calculatrice. Commande R : calculs enregistrés. ");
    consigne += traduire("Tabulation va à l’historique. Commande T : mode ");
    // Names the mode Command T would switch to, hence the opposite of the current one.
    consigne += libelleMode(scientifique ? ModeCalcul::classique : ModeCalcul::scientifique);
    consigne += QStringLiteral(". ");
    if (scientifique)
        consigne += traduire("Commande D : degrés ou radians. ");
    consigne += traduire("Commande L : liste des signes et des fonctions. Commande virgule : options. Commande 0 : "
                         "accueil.");
    // Shown in the status line, which the screen reader reads on demand, not at every focus.
    m_aide->setText(consigne);
}

void Calculatrice::afficher() {
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    m_champ->focaliser();
}

QWidget* Calculatrice::fenetre() const {
    return m_fenetre.get();
}

void Calculatrice::refocaliser() {
    m_champ->focaliser();
}

void Calculatrice::recharger() {
    // Clearing the model loses the selection, so the row number is noted first and selected again
    // if the list is still long enough.
    const int selection = m_table->ligneSelectionnee();
    m_modele->clear();
    for (const Ligne& ligne : std::as_const(m_historique)) {
        const QString texte = texteAffiche(ligne);
        auto* element = new QStandardItem(texte);
        // The screen reader gets the spoken form of the line while the cell goes on showing the
        // written one.
        element->setData(texteParle(texte), Qt::AccessibleTextRole);
        element->setEditable(false);
        m_modele->appendRow(element);
    }
    if (selection >= 0 && selection < m_historique.size())
        m_table->selectionnerLigne(selection);
}

// The caller empties m_historique; this brings the rest into line. Without the reset, "ans" would
// still return a result the user can no longer see.
void Calculatrice::historiqueVide() {
    m_affichage->setText(aucunCalcul());
    m_moteur.dernierResultat.reset();
}

void Calculatrice::calculer() {
    const QString texte = m_champ->text();
    // Enter on an empty field repeats the newest result and changes nothing.
    if (texte.trimmed().isEmpty()) {
        if (!m_historique.isEmpty())
            annoncer(traduire("Dernier résultat : %@", {texteParle(m_historique.first().resultat)}));
        else
            annoncer(traduire("Tapez un calcul, puis Entrée."));
        return;
    }
    // Two texts come back: expression is what the engine evaluates, calcul is what the history and
    // the journal keep.
    const CalculPrepare prepare = preparer(texte, m_moteur);
    double valeur = 0;
    QString erreur;
    try {
        valeur = m_moteur.evaluer(prepare.expression);
    } catch (const ErreurCalcul& erreurCalcul) {
        erreur = erreurCalcul.message;
    } catch (const std::exception& autre) {
        // Nothing may escape a key handler, not even running out of memory on a huge paste.
        erreur = QString::fromLocal8Bit(autre.what());
    }
    // The string stays null unless one of the catch blocks has filled it. On failure the field
    // keeps its text for correction, and the history, the recall position and the last result do
    // not change.
    if (!erreur.isNull()) {
        m_affichage->setText(traduire("Erreur : %@", {erreur}));
        annoncer(traduire("Erreur. %@", {erreur}));
        return;
    }
    // The same line, with the same date, goes to the history and to the journal, so that
    // supprimerCalcul can later hand the journal exactly what was recorded.
    const Ligne ligne{prepare.calcul, formater(valeur), Horloge::courante().maintenant()};
    // Placed in front because index 0 must be the newest: copying, repeating and recalling all
    // rely on it.
    m_historique.prepend(ligne);
    m_journal.enregistrerLigne(ligne);
    recharger();
    m_affichage->setText(QStringLiteral("= ") + ligne.resultat);
    m_champ->clear();
    m_rappel.reset();
    annoncer(traduire("égale %@", {texteParle(ligne.resultat)}));
}

// Moves through the history by pas, +1 for older and -1 for newer, and puts the calculation found
// in the field, ready to be edited.
void Calculatrice::rappeler(int pas) {
    if (m_historique.isEmpty()) {
        annoncer(traduire("Aucun calcul précédent."));
        return;
    }
    // No recall under way counts as -1, so the first Up gives 0, the newest. Down from 0 gives -1,
    // which clears the field and ends the recall.
    const int cible = m_rappel.value_or(-1) + pas;
    if (cible < 0) {
        m_rappel.reset();
        m_champ->clear();
        annoncer(traduire("Saisie vide."));
    } else if (cible < m_historique.size()) {
        m_rappel = cible;
        const QString& calcul = m_historique[cible].calcul;
        FiltreAccessibilite::changerTexteSansEcho(m_champ, [this, &calcul] {
            m_champ->setText(calcul);
            // The cursor goes to the end so that typing continues the calculation.
            m_champ->setCursorPosition(int(calcul.size()));
        });
        annoncer(texteParle(calcul));
    } else {
        // m_rappel is left alone here: with three calculations, Up from 2 aims at 3, is refused,
        // and the next Down goes to 1.
        annoncer(traduire("C’est le plus ancien calcul."));
    }
}

// Takes the result of the selected line, not its calculation, and adds it at the end of what is
// already typed: "2+" with a result of 5 becomes "2+5".
void Calculatrice::reprendreLigne() {
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_historique.size())
        return;
    const QString resultat = m_historique[ligne].resultat;
    m_champ->setText(m_champ->text() + resultat);
    m_champ->focaliser();
    annoncer(traduire("%@ repris dans le calcul.", {texteParle(resultat)}));
}

// Empties the field, the history, the recall and the last result. The journal is not called, so
// the day files keep their lines, and the mode and angle stay as they are.
void Calculatrice::vider() {
    if (m_champ->text().isEmpty() && m_historique.isEmpty()) {
        annoncer(traduire("La calculatrice est déjà vide."));
        refocaliser();
        return;
    }
    m_champ->clear();
    m_historique.clear();
    // Must follow the clearing of m_historique, since the table is refilled from it.
    recharger();
    m_rappel.reset();
    historiqueVide();
    refocaliser();
    annoncer(traduire("Calculatrice vidée. Les calculs restent enregistrés dans Documents."));
}

// The choice is saved at once, and the texts are refreshed before the announcement. The history
// and the last result carry over to the new mode.
void Calculatrice::changerMode() {
    m_moteur.mode = m_moteur.mode == ModeCalcul::classique ? ModeCalcul::scientifique : ModeCalcul::classique;
    ReglagesCalculatrice::enregistrerMode(m_moteur.mode);
    mettreAJourTextes();
    if (m_moteur.mode == ModeCalcul::scientifique)
        annoncer(traduire("Mode scientifique. Angles en %@.", {libelleAngle(m_moteur.angle)}));
    else
        annoncer(traduire("Mode classique."));
}

void Calculatrice::changerAngle() {
    m_moteur.angle = m_moteur.angle == UniteAngle::degres ? UniteAngle::radians : UniteAngle::degres;
    ReglagesCalculatrice::enregistrerAngle(m_moteur.angle);
    mettreAJourTextes();
    annoncer(traduire("Angles en %@.", {libelleAngle(m_moteur.angle)}));
}

void Calculatrice::copierResultat() {
    if (m_historique.isEmpty()) {
        annoncer(traduire("Aucun résultat à copier."));
        return;
    }
    // Copies the written result as the history shows it, not the engine's raw value.
    const QString resultat = m_historique.first().resultat;
    PressePapiers::courant().copier(resultat);
    annoncer(traduire("Résultat copié : %@.", {texteParle(resultat)}));
}

void Calculatrice::supprimerCalcul() {
    if (m_historique.isEmpty()) {
        annoncer(traduire("Aucun calcul à supprimer."));
        return;
    }
    // Noted before the confirmation opens, because it decides both what is deleted and where the
    // focus returns: the selected row when the table has the focus, otherwise the newest
    // calculation.
    const bool depuisTable = m_fenetre->focusWidget() == m_table;
    int index = 0;
    if (depuisTable) {
        const int selection = m_table->ligneSelectionnee();
        if (selection >= 0 && selection < m_historique.size())
            index = selection;
    }
    // A copy and not a reference: the entry leaves the list below, while its content is still
    // needed for the journal and the final message.
    const Ligne ligne = m_historique[index];
    const QString texte = texteAffiche(ligne);
    if (!confirmerSuppression(texte)) {
        if (depuisTable)
            m_table->setFocus(Qt::OtherFocusReason);
        else
            refocaliser();
        annoncer(traduire("Suppression annulée."));
        return;
    }
    m_historique.removeAt(index);
    m_journal.retirerDuFichier(ligne);
    recharger();
    m_rappel.reset();
    if (m_historique.isEmpty()) {
        historiqueVide();
        refocaliser();
    } else if (depuisTable) {
        // The row that moved up into the gap is selected, or the new last one: deleting index 4 of
        // five lines leaves four, so min(4, 3) selects 3.
        m_table->selectionnerLigne(std::min(index, int(m_historique.size()) - 1));
        m_table->setFocus(Qt::OtherFocusReason);
    }
    annoncer(traduire("Calcul supprimé : %@.", {texteParle(texte)}));
}

// Follows the same choice of line as supprimerCalcul, so a row selected in the focused table goes
// first.
void Calculatrice::supprimerDernierCalcul() {
    supprimerCalcul();
}

void Calculatrice::ouvrirCalculsEnregistres() {
    CalculsEnregistres navigateur(JournalCalculs::dossier(), m_fenetre.get());
    // With nothing to browse, the window is never opened and the focus does not move.
    if (navigateur.vide()) {
        annoncer(traduire("Aucun calcul enregistré pour l’instant."));
        return;
    }
    // Called with the day and text of a line removed in the browser, so that the history in memory
    // drops it too.
    navigateur.surSuppression = [moi = QPointer<Calculatrice>(this)](const QDate& jour, const QString& texte) {
        if (moi)
            moi->oublierLigne(jour, texte);
    };
    navigateur.afficherModal();
    // The browser was the active window: give the keys back to the calculator.
    m_fenetre->activateWindow();
    refocaliser();
    // Read once the browser has closed; a result chosen there is added at the end of the field, as
    // reprendreLigne does from the table.
    if (const auto repris = navigateur.repris()) {
        m_champ->setText(m_champ->text() + *repris);
        m_champ->setCursorPosition(int(m_champ->text().size()));
        annoncer(traduire("%@ repris dans le calcul.", {texteParle(*repris)}));
    }
}

// The browser knows a line only by its day and its text, so the history is searched for an entry
// that gives the same two. The day files are not touched here.
void Calculatrice::oublierLigne(const QDate& jour, const QString& texteLigne) {
    for (qsizetype i = 0; i < m_historique.size(); ++i) {
        const Ligne& ligne = m_historique[i];
        if (ligne.date.date() == jour && JournalCalculs::texteLigne(ligne) == texteLigne) {
            m_historique.removeAt(i);
            recharger();
            m_rappel.reset();
            if (m_historique.isEmpty())
                historiqueVide();
            // Stops at the first match, the newest: if several entries have the same day and text,
            // one deletion removes one of them. After removeAt, the reference ligne must not be
            // used either.
            return;
        }
    }
}

void Calculatrice::ouvrirDossier() {
    // The folder is created first, so that there is something to open even before any calculation
    // has been recorded.
    JournalCalculs::creerDossier();
    Espace::courant().ouvrirFichier(JournalCalculs::dossier());
    annoncer(traduire("Dossier corvelune calculs ouvert dans le Finder."));
}

void Calculatrice::afficherSignes() {
    QString texte = aideClassique();
    if (m_moteur.mode == ModeCalcul::scientifique)
        texte += QStringLiteral("\n\n") + aideScientifique();
    else
        texte += traduire("\n\nLes fonctions sont dans le mode scientifique : Commande T.");
    Dialogues::courant().alerte(traduire("Signes et fonctions"), texte, {traduire("Fermer")}, 0);
    refocaliser();
}

void Calculatrice::afficherOptions() {
    const bool scientifique = m_moteur.mode == ModeCalcul::scientifique;
    // The position of each entry is the case number in the switch below; inserting or moving one
    // means renumbering the cases.
    const QStringList lignes{
        scientifique ? traduire("Passer en mode classique") : traduire("Passer en mode scientifique"),
        m_moteur.angle == UniteAngle::degres ? traduire("Angles : passer en radians")
                                             : traduire("Angles : passer en degrés"),
        traduire("Copier le dernier résultat"),
        traduire("Calculs enregistrés"),
        traduire("Supprimer le dernier calcul"),
        traduire("Vider la calculatrice"),
        traduire("Ouvrir le dossier des calculs"),
        traduire("Liste des signes et des fonctions"),
    };
    const auto choix = Dialogues::courant().choisir(traduire("Options de la calculatrice"), lignes, 0);
    // Closing the list without a choice gives -1, which falls to the default and only returns the
    // focus to the field.
    switch (choix.value_or(-1)) {
    case 0:
        changerMode();
        break;
    case 1:
        changerAngle();
        break;
    case 2:
        copierResultat();
        break;
    case 3:
        ouvrirCalculsEnregistres();
        // Returns without the common refocaliser, since ouvrirCalculsEnregistres restores the
        // focus itself when its window closes.
        return;
    case 4:
        supprimerCalcul();
        break;
    case 5:
        vider();
        break;
    case 6:
        ouvrirDossier();
        // No refocusing here either: the user has just been sent to the Finder.
        return;
    case 7:
        afficherSignes();
        break;
    default:
        break;
    }
    refocaliser();
}

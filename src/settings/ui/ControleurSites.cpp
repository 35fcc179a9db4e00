/*
 * Runs the site browser window, where suggested sites and the user's own sites sit in two lists
 * sharing one filter. rechargerListes turns both sources into lists of indexes and shows one row
 * per index. Commands then go back from the selected row to a site through siteChoisi, which looks
 * first at the list holding the focus. Flows such as site entry and imports receive a contexte()
 * whose callbacks reload the lists or write the status. Reloading rewrites the status line, so a
 * command reloads first and announces its result afterwards.
 */
#include "settings/ui/ControleurSites.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "platform/Espace.h"
#include "settings/AdresseWeb.h"
#include "settings/ImportConfiguration.h"
#include "settings/ImportSignets.h"
#include "settings/Reglages.h"
#include "settings/ReinitialisationPreferences.h"
#include "settings/SaisieSite.h"
#include "settings/SitesProposes.h"
#include "settings/ui/ChoixReinitialisation.h"

#include <QCloseEvent>
#include <QFont>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Height of the suggested list while it has sites. The user's list below takes the stretch, so
// extra window height goes there.
constexpr int kHauteurProposes = 150;

// Restores a row number, not a site. With row 4 selected in a list that shrinks from 5 rows to 4,
// the clamp gives row 3; no selection (-1) gives row 0. The empty case has to leave first, since
// std::clamp is undefined when its upper bound (-1) is below its lower one (0).
void restaurerSelection(KeyTableView* table, int nombre, int ligne) {
    if (nombre == 0) {
        table->clearSelection();
        return;
    }
    table->selectionnerLigne(std::clamp(ligne, 0, nombre - 1));
}
} // namespace

// reglages is held by reference and must outlive the controller. proposes may be null, and the
// QPointer holding it becomes null if the object is destroyed, hence the tests before each use.
ControleurSites::ControleurSites(Reglages& reglages, SitesProposes* proposes, QObject* parent)
    : QObject(parent), m_reglages(reglages), m_proposes(proposes) {
    construireFenetre();
}

// The window is created without a parent, so no Qt parent deletes it. Deleting it here also
// deletes the labels, tables and status line it owns.
ControleurSites::~ControleurSites() {
    delete m_fenetre;
}

// Changes the source only. The rows on screen still come from the previous one until
// rechargerListes next runs.
void ControleurSites::definirProposes(SitesProposes* proposes) {
    m_proposes = proposes;
}

QString ControleurSites::texteLigne(const Site& site) {
    return site.name + QStringLiteral(" — ") + site.url;
}

void ControleurSites::construireFenetre() {
    m_fenetre = new QWidget(nullptr, Qt::Window);
    m_fenetre->setWindowTitle(traduire("Navigateur de sites"));
    m_fenetre->setMinimumSize(520, 380);
    m_fenetre->resize(760, 560);
    m_fenetre->installEventFilter(this);

    m_titreProposes = new QLabel(traduire("Sites proposés"), m_fenetre);
    m_titrePerso = new QLabel(traduire("Mes sites"), m_fenetre);
    for (QLabel* titre : {m_titreProposes, m_titrePerso}) {
        QFont gras = titre->font();
        gras.setBold(true);
        titre->setFont(gras);
    }
    m_tableProposes = new KeyTableView(m_fenetre);
    m_tablePerso = new KeyTableView(m_fenetre);
    // A list's name is what the screen reader says each time the list takes the keyboard: a few
    // words, never its keys.
    m_tableProposes->setAccessibleName(traduire("Sites proposés"));
    m_tablePerso->setAccessibleName(traduire("Mes sites"));
    m_tableProposes->setFixedHeight(kHauteurProposes);
    m_status = new LigneEtat(m_fenetre);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // These callbacks are plain functions stored in the tables, which Qt does not disconnect when
    // the controller goes away; the QPointer lets them find out. The connect calls below need no
    // such guard, since `this` is their context object.
    QPointer<ControleurSites> moi(this);
    for (KeyTableView* table : {m_tableProposes, m_tablePerso}) {
        table->definirHauteurLigne(28);
        table->onActivate = [moi] {
            if (moi)
                moi->openSelectedSite();
        };
        table->onTab = [moi] {
            if (moi)
                moi->basculerListe();
        };
        connect(table, &QAbstractItemView::doubleClicked, this, [this] { openSelectedSite(); });
        // The status depends on which list is active, so it is written again when a selection
        // moves. A message set before such a change is replaced.
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ecrireStatut(); });
    }
    m_tablePerso->onDelete = [moi] {
        if (moi)
            moi->deleteSelectedSite();
    };
    // Deleting in this list goes straight to the refusal, with no confirmation asked.
    m_tableProposes->onDelete = [moi] {
        if (moi)
            moi->refuserSitePropose(traduire("supprimé"));
    };

    auto* pile = new QVBoxLayout(m_fenetre);
    pile->setSpacing(8);
    pile->setContentsMargins(16, 16, 16, 16);
    pile->addWidget(m_titreProposes);
    pile->addWidget(m_tableProposes);
    pile->addWidget(m_titrePerso);
    pile->addWidget(m_tablePerso, 1);
    pile->addWidget(m_status);
    QWidget::setTabOrder(m_tableProposes, m_tablePerso);
}

// Returning true keeps the close event from reaching the window, and ignore() marks the close as
// refused, so hide() is what makes the window disappear. surFermeture is optional and runs once
// the window is hidden.
bool ControleurSites::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == m_fenetre && evenement->type() == QEvent::Close) {
        // Closing only hides the window: it comes back as it was.
        evenement->ignore();
        m_fenetre->hide();
        if (surFermeture)
            surFermeture();
        return true;
    }
    return QObject::eventFilter(objet, evenement);
}

void ControleurSites::afficher() {
    // The flag lives on the window as a dynamic property. It makes the first showing load the
    // lists, and sitesProposesRafraichis reads it to know whether there is anything on screen to
    // refresh.
    const bool premiere = !m_fenetre->property("corvelune.dejaOuverte").toBool();
    if (premiere) {
        m_fenetre->setProperty("corvelune.dejaOuverte", true);
        rechargerListes();
    }
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    // The focus is set before the status is written because ecrireStatut asks which list is
    // active; the announcement then reads the finished text back from the label.
    m_tablePerso->setFocus(Qt::OtherFocusReason);
    ecrireStatut();
    annoncer(traduire("Navigateur de sites") + QStringLiteral(". ") + m_status->text());
}

QWidget* ControleurSites::fenetre() const {
    return m_fenetre;
}

// Builds a fresh context for each flow. It carries the suggested sites object set at this moment,
// so a later definirProposes does not reach a context already handed out. The callbacks may
// outlive the controller: the status one then still speaks its text, while the two others do
// nothing.
ContexteSites ControleurSites::contexte() {
    QPointer<ControleurSites> moi(this);
    return ContexteSites{m_reglages, m_proposes.data(),
                         [moi](std::optional<int> ligne) {
                             if (moi)
                                 moi->rechargerListes(ligne);
                         },
                         [moi](const QString& texte) {
                             if (moi)
                                 moi->annoncerStatut(texte);
                             else
                                 annoncer(texte);
                         },
                         [moi] {
                             if (!moi)
                                 return;
                             // Indexes and rows are emptied together, so that no row is left
                             // pointing at a site index. The indexes go first: if emptying the
                             // table changes the selection, ecrireStatut already counts 0.
                             moi->m_rowsPerso.clear();
                             moi->m_tablePerso->definirLignes({});
                         }};
}

void ControleurSites::annoncerStatut(const QString& texte) {
    definirStatut(texte);
    annoncer(texte);
}

void ControleurSites::definirStatut(const QString& texte) {
    m_status->setText(texte);
}

// focusWidget() also answers while the window is not the active one, so a command run from a menu
// or after a dialog still finds the list the user was in. Null means that neither list has the
// focus. The cast is valid because the pointer was just compared with both tables.
KeyTableView* ControleurSites::tableActive() const {
    QWidget* focus = m_fenetre->focusWidget();
    if (focus == m_tableProposes || focus == m_tablePerso)
        return static_cast<KeyTableView*>(focus);
    return nullptr;
}

QString ControleurSites::texteStatut() const {
    return m_status->text();
}

void ControleurSites::ecrireStatut() {
    // The total counts the suggested sites before filtering: with 3 matches out of 12, the status
    // gets both 3 and 12.
    const int total = m_proposes ? int(m_proposes->sites().size()) : 0;
    m_status->setText(FiltreSites::texteStatut(
        {m_filtre, int(m_rowsPerso.size()), int(m_rowsProposes.size()), total, tableActive() == m_tableProposes}));
}

// Filters both sources and rebuilds the rows. The filter returns indexes into the full list: if
// sites 0 and 2 match, m_rowsPerso is {0, 2} and row 1 stands for site 2. lignePerso chooses the
// row to select in the user's list; without it the current row number is kept. The suggested list
// keeps its row number in both cases.
void ControleurSites::rechargerListes(std::optional<int> lignePerso) {
    const QList<Site> proposes = m_proposes ? m_proposes->sites() : QList<Site>{};
    const QList<Site>& perso = m_reglages.config.sites;
    m_rowsProposes = m_filtreProposes.filtrer(proposes, m_filtre);
    m_rowsPerso = m_filtrePerso.filtrer(perso, m_filtre);

    m_titreProposes->setText(traduire("Sites proposés"));
    m_titrePerso->setText(traduire("Mes sites"));
    const bool avecProposes = !proposes.isEmpty();
    // With no suggested site at all the section takes no room; Tab then has nowhere to go.
    m_titreProposes->setVisible(avecProposes);
    m_tableProposes->setVisible(avecProposes);
    m_tableProposes->setFixedHeight(avecProposes ? kHauteurProposes : 0);

    // Read before definirLignes replaces the rows, since the selection may not survive that.
    const int avantProposes = m_tableProposes->ligneSelectionnee();
    const int avantPerso = m_tablePerso->ligneSelectionnee();
    QStringList lignes;
    for (int i : std::as_const(m_rowsProposes))
        lignes << texteLigne(proposes.at(i));
    m_tableProposes->definirLignes(lignes);
    lignes.clear();
    for (int i : std::as_const(m_rowsPerso))
        lignes << texteLigne(perso.at(i));
    m_tablePerso->definirLignes(lignes);

    restaurerSelection(m_tableProposes, int(m_rowsProposes.size()), avantProposes);
    restaurerSelection(m_tablePerso, int(m_rowsPerso.size()), lignePerso.value_or(avantPerso));
    // Called explicitly because the counts can change while the selected row stays the same, in
    // which case no selection signal can be relied on.
    ecrireStatut();
}

// Translates the selected row into an index in the full list: row 1 with m_rowsPerso {0, 2} gives
// index 2. When neither list has the focus, the user's own list is used. No selection, or a row
// beyond the indexes, gives nothing.
std::optional<ControleurSites::SiteChoisi> ControleurSites::siteChoisi() const {
    KeyTableView* table = tableActive();
    if (!table)
        table = m_tablePerso;
    const int ligne = table->ligneSelectionnee();
    const QList<int>& rangs = table == m_tableProposes ? m_rowsProposes : m_rowsPerso;
    if (ligne < 0 || ligne >= rangs.size())
        return std::nullopt;
    return SiteChoisi{table == m_tableProposes, rangs.at(ligne)};
}

void ControleurSites::basculerListe() {
    // Without suggested sites their list is hidden, and moving the focus there would lose it.
    if (!m_proposes || m_proposes->sites().isEmpty())
        return;
    KeyTableView* cible = tableActive() == m_tableProposes ? m_tablePerso : m_tableProposes;
    cible->setFocus(Qt::TabFocusReason);
    // A list entered for the first time may have no selected row; choosing the first gives the
    // commands a site to act on.
    if (cible->ligneSelectionnee() < 0 && cible->nombreLignes() > 0)
        cible->selectionnerLigne(0);
    ecrireStatut();
}

void ControleurSites::openSelectedSite() {
    const auto choisi = siteChoisi();
    if (!choisi)
        return;
    if (choisi->propose) {
        // The index dates from the last reload and the source may have shrunk since, so it is
        // checked against the current size before use. The same holds for the user's sites below.
        if (m_proposes && choisi->index < m_proposes->sites().size())
            ouvrirSite(m_proposes->sites().at(choisi->index));
    } else if (choisi->index < m_reglages.config.sites.size()) {
        ouvrirSite(m_reglages.config.sites.at(choisi->index));
    }
}

// The address is normalised before anything is opened, and a refusal shows the reason put in
// erreur. An invalid strict URL and a failed opening share the second message. The status is
// announced only once ouvrirUrl has returned true.
void ControleurSites::ouvrirSite(const Site& site) {
    AppError erreur;
    const auto adresse = normaliserAdresse(site.url, &erreur);
    if (!adresse) {
        informer(traduire("Adresse invalide"), erreur.message);
        return;
    }
    const QUrl url(*adresse, QUrl::StrictMode);
    if (!url.isValid() || !Espace::courant().ouvrirUrl(url)) {
        informer(traduire("Ouverture impossible"), traduire("Vérifiez votre navigateur par défaut."));
        return;
    }
    annoncerStatut(traduire("Ouverture de %@.", {site.name}));
}

void ControleurSites::deleteSelectedSite() {
    const auto choisi = siteChoisi();
    if (!choisi)
        return;
    if (choisi->propose) {
        refuserSitePropose(traduire("supprimé"));
        return;
    }
    const int i = choisi->index;
    if (i >= m_reglages.config.sites.size())
        return;
    // A copy, not a reference: the configuration may change while the confirmation is open.
    const Site site = m_reglages.config.sites.at(i);
    if (!confirmer(traduire("Supprimer ce site ?"), texteLigne(site), traduire("Supprimer")))
        return;
    const int ligne = m_tablePerso->ligneSelectionnee();
    // The confirmation was modal: remove the site that was asked about, wherever it is now.
    Configuration copie = m_reglages.config;
    // The old index is tried first, which also picks the right one among identical entries. If
    // site 2 was confirmed and site 0 vanished meanwhile, indexOf finds it at 1; if it is gone, -1
    // ends the deletion.
    const int position = i < copie.sites.size() && copie.sites.at(i) == site ? i : int(copie.sites.indexOf(site));
    if (position < 0)
        return;
    copie.sites.removeAt(position);
    // The removal is made on a copy and handed over to be saved. On failure the lists are not
    // reloaded and no deletion is announced.
    if (!m_reglages.sauvegarderConfiguration(copie))
        return;
    // Keeping the same row number selects the site that followed the deleted one, or the new last
    // row when the last was deleted.
    rechargerListes(std::max(ligne, 0));
    annoncerStatut(traduire("Site supprimé : %@.", {site.name}));
}

// verbe is an already translated participle ("supprimé", "modifié") placed in both messages.
// Nothing happens unless the current choice is a suggested site that still exists.
void ControleurSites::refuserSitePropose(const QString& verbe) {
    const auto choisi = siteChoisi();
    if (!choisi || !choisi->propose || !m_proposes || choisi->index >= m_proposes->sites().size())
        return;
    const QString nom = m_proposes->sites().at(choisi->index).name;
    annoncerStatut(traduire("%@ est un site proposé, il ne peut pas être %@.", {nom, verbe}));
    // clang-format off
    informer(traduire("Site proposé"),
             traduire("« %@ » fait partie des sites proposés par l'auteur de l'application.\nIl peut être ouvert, mais pas %@.\n\nSeuls les sites de la section « Mes sites » t'appartiennent.",
                      {nom, verbe}));
    // clang-format on
}

void ControleurSites::editSelectedSite() {
    const auto choisi = siteChoisi();
    if (!choisi)
        return;
    if (choisi->propose)
        refuserSitePropose(traduire("modifié"));
    else
        saisirSite(choisi->index);
}

// No index means a new site; an index means editing that site, counted in the full list and not in
// the filtered rows.
void ControleurSites::saisirSite(std::optional<int> index) {
    SaisieSite::saisirSite(contexte(), index);
}

void ControleurSites::addSite() {
    saisirSite(std::nullopt);
}

void ControleurSites::addSiteByVoice() {
    if (surAjoutVocal)
        surAjoutVocal();
}

void ControleurSites::searchSites() {
    const auto texte = demanderTexte(
        traduire("Rechercher un site"),
        traduire("Filtre la liste sur le nom ou l'adresse. Laisse vide pour tout afficher."), false, m_filtre);
    // Cancelling keeps the current filter, whereas validating an empty text removes it.
    if (!texte)
        return;
    m_filtre = *texte;
    // The old row number has no meaning under a new filter, so the user's list restarts at its
    // first row. The result is announced after this call, which rewrites the status line.
    rechargerListes(0);
    // Both lists count: 2 suggested matches and 3 of the user's own announce 5.
    const int n = int(m_rowsProposes.size() + m_rowsPerso.size());
    if (n > 0)
        annoncerStatut(traduire("%@ site(s) trouvé(s).", {QString::number(n)}));
    else
        annoncerStatut(traduire("Aucun site trouvé."));
}

void ControleurSites::clearSearch() {
    m_filtre.clear();
    rechargerListes(0);
    annoncerStatut(traduire("Tous les sites sont affichés."));
}

void ControleurSites::importBookmarks() {
    ImportSignets::importBookmarks(contexte());
}

void ControleurSites::afficherOptions() {
    QPointer<ControleurSites> moi(this);
    // Wraps a method into an action that does nothing once the controller is gone, which can
    // happen while the options dialog is open.
    const auto sur = [moi](void (ControleurSites::*methode)()) {
        return [moi, methode] {
            if (moi)
                (moi.data()->*methode)();
        };
    };
    QList<EntreeOption> lignes{
        {traduire("Ajouter un site"), sur(&ControleurSites::addSite)},
        {traduire("Ajouter un site vocalement"), sur(&ControleurSites::addSiteByVoice)},
        {traduire("Modifier le site sélectionné"), sur(&ControleurSites::editSelectedSite)},
        {traduire("Supprimer le site sélectionné"), sur(&ControleurSites::deleteSelectedSite)},
        {traduire("Rechercher un site"), sur(&ControleurSites::searchSites)},
        {traduire("Afficher tous les sites"), sur(&ControleurSites::clearSearch)},
        {traduire("Importer les favoris d’un navigateur"), sur(&ControleurSites::importBookmarks)},
        {traduire("Mettre à jour les sites proposés"), sur(&ControleurSites::mettreAJourSitesProposes)},
        {traduire("Tester le micro et la dictée"),
         [moi] {
             if (moi && moi->surTestMicro)
                 moi->surTestMicro();
         }},
    };
    lignes.append(m_reglages.optionsMotDePasse());
    lignes.append({traduire("Réinitialiser les préférences"), sur(&ControleurSites::reinitialiserPreferences)});

    // Titles keep the order of lignes, so the chosen position is also the index of its action: 0
    // runs addSite. Rows added to lignes must therefore come before this loop.
    QStringList titres;
    for (const EntreeOption& ligne : lignes)
        titres << ligne.titre;
    const auto choix = Dialogues::courant().choisir(traduire("Options"), titres, 0);
    // A cancelled choice, a position out of range or an entry with no action is ignored.
    if (choix && *choix >= 0 && *choix < lignes.size() && lignes.at(*choix).action)
        lignes.at(*choix).action();
}

void ControleurSites::mettreAJourSitesProposes() {
    if (!m_proposes)
        return;
    if (!m_proposes->estConfigure()) {
        informer(traduire("Sites proposés"), traduire("Aucune liste proposée n'est configurée dans cette version."));
        return;
    }
    annoncerStatut(traduire("Mise à jour en cours…"));
    // The answer comes through a callback that may run after the controller is destroyed, hence
    // the guard.
    QPointer<ControleurSites> moi(this);
    m_proposes->rafraichirSitesProposes([moi](bool change) {
        if (moi)
            moi->finMiseAJourSitesProposes(change);
    });
}

// The lists are reloaded first, even after a failure, so that the messages come after the status
// rewrite. Failure is decided by dernierProbleme, not by change: a false change with no problem
// simply means the list was up to date.
void ControleurSites::finMiseAJourSitesProposes(bool change) {
    rechargerListes();
    const QString nombre = m_proposes ? QString::number(m_proposes->sites().size()) : QStringLiteral("0");
    const QString probleme = m_proposes ? m_proposes->dernierProbleme() : QString();
    if (!probleme.isEmpty()) {
        informer(traduire("Mise à jour impossible"),
                 traduire("%@\n\nLes %@ site(s) déjà en mémoire restent disponibles.", {probleme, nombre}));
        return;
    }
    annoncerStatut(change ? traduire("Liste mise à jour.") : traduire("La liste était déjà à jour."));
    // The first part ends with a space because the count follows directly: with 12 sites, "Liste
    // mise à jour. 12 site(s) proposé(s)."
    informer(traduire("Sites proposés"),
             traduire("%@%@ site(s) proposé(s).",
                      {change ? traduire("Liste mise à jour. ") : traduire("La liste était déjà à jour. "), nombre}));
}

void ControleurSites::sitesProposesRafraichis(bool change) {
    // Before the first opening there is nothing to refresh, as afficher loads the lists then.
    // Later, a hidden window is still reloaded but nothing is spoken.
    if (!change || !m_fenetre->property("corvelune.dejaOuverte").toBool())
        return;
    rechargerListes();
    if (m_fenetre->isVisible())
        annoncerStatut(traduire("Liste des sites proposés mise à jour."));
}

void ControleurSites::importerConfiguration() {
    ImportConfiguration::importerConfiguration(contexte());
}

void ControleurSites::afficherFichierConfiguration() {
    ImportConfiguration::afficherFichierConfiguration(contexte());
}

void ControleurSites::ouvrirFichierConfiguration() {
    ImportConfiguration::ouvrirFichierConfiguration(contexte());
}

void ControleurSites::reinitialiserPreferences() {
    ReinitialisationPreferences reinitialisation(contexte(), contactsActif);
    // The checklist runs its own modal loop and lives just for this call. An empty optional means
    // cancelled, which is distinct from a list of groups.
    reinitialisation.choisir = [](const QList<PreferenceCorvelune>& preferences) {
        ChoixReinitialisation choix(preferences);
        return choix.executer();
    };
    QPointer<ControleurSites> moi(this);
    reinitialisation.ouvrirAccueil = [moi] {
        // The hook is looked up when called, not when this function is set, so one assigned or
        // cleared in between is respected.
        if (moi && moi->ouvrirAccueil)
            moi->ouvrirAccueil();
    };
    reinitialisation.afficherAccueil = [moi] {
        if (moi && moi->afficherAccueil)
            moi->afficherAccueil();
    };
    // Comes last, since the three functions above must be in place before the reset starts.
    reinitialisation.executer();
}

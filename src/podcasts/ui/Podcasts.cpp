/*
 * Drives one list widget as a small state machine: m_vue names the view, lignes() turns it into
 * rows, and consigneVue() into the status line and accessible name. A change of view sets m_vue
 * and the lists behind it first, then calls recharger(), which reads them. Fetches run on a pool
 * thread with copies of what they need and post their answer to the main thread, where the state
 * is compared with the request before a theme or an episode list is shown. Followed podcasts and
 * listening marks are not kept here but read from MemoirePodcasts when needed.
 */
#include "podcasts/ui/Podcasts.h"

#include "app/Alertes.h"
#include "app/FilPrincipal.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/widgets/FenetreOutil.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "app/widgets/PhraseVue.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "podcasts/LecteurPodcast.h"
#include "podcasts/MemoirePodcasts.h"
#include "podcasts/ui/TablePodcasts.h"
#include "radio/AnnuaireRadio.h"
#include "radio/DureeParlee.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <array>

namespace {
// These are row positions in the list built by lignesMenu(), and activer() and revenir() compare
// against them, so the order there and the numbers here must change together.
constexpr int kLigneAbonnements = 0;
constexpr int kLigneThematiques = 1;
constexpr int kLigneRecherche = 2;
// This row exists only when a last listened episode is stored, so it has to stay the last one: its
// absence then shifts no other row.
constexpr int kLigneReprise = 3;

// Each of these values is exact in binary floating point, so the == comparisons here and in
// menuVitesse() are reliable, even after a trip through a stored double. A step such as 1.1 would
// not survive that trip as surely.
constexpr std::array<float, 6> kVitesses = {0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};

// Normal speed gets a word and the others a number written for the current locale: 1.25 gives
// "1,25 fois" where the comma is the decimal sign.
QString libelleVitesse(float vitesse) {
    if (vitesse == 1.0f)
        return traduire("Normale");
    return traduire("%@ fois", {localeCourante().toString(double(vitesse))});
}
} // namespace

// The memory the episode rows read, taken once for the whole list.
struct Podcasts::Marques {
    // Both this set and the positions below are keyed by the episode's media address, the same key
    // ligneEpisode() looks up.
    QSet<QString> termines;
    QHash<QString, double> positions;
    QString adresseEnCours; // empty when no episode is loaded
    bool enPause = false;
};

// The order in the body matters: the date format and the window must exist before recharger(0),
// which fills the table and the status line.
Podcasts::Podcasts(LecteurPodcast& lecteur, AnnuairePodcasts annuaire, FluxPodcasts::Telechargement telechargement)
    : m_lecteur(lecteur), m_annuaire(std::move(annuaire)), m_telechargement(std::move(telechargement)),
      m_titreResultats(traduire("Résultats de la recherche")) {
    const QByteArray locale = localeCourante().name().toLatin1();
    // The result can be null when ICU has no such format; ligneEpisode() tests the pointer and
    // then leaves the date out.
    m_formatDate.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icu::Locale(locale.constData())));
    construireFenetre();
    QPointer<Podcasts> moi(this);
    // The player is held by reference and may outlive this object, hence the guarded pointer.
    // While the window is hidden, changes are ignored, and ouvrir() rebuilds the rows when it is
    // shown again. The selected row is passed on so that a refresh does not move the user.
    m_lecteur.surChangement = [moi] {
        if (moi && moi->m_fenetre->isVisible())
            moi->recharger(moi->m_table->ligneSelectionnee());
    };
    recharger(0);
}

// Defined here rather than in the header because the unique_ptr members need the complete
// FenetreOutil and DateFormat types to destroy what they hold.
Podcasts::~Podcasts() = default;

// The QPointer turns null when this object is destroyed, so a callback kept by the table or a menu
// can be called late without harm. The raw pointer is taken with data() because QPointer offers no
// ->* operator.
std::function<void()> Podcasts::appelGarde(void (Podcasts::*methode)()) {
    return [moi = QPointer<Podcasts>(this), methode] {
        if (moi)
            (moi.data()->*methode)();
    };
}

QWidget* Podcasts::fenetre() const {
    return m_fenetre.get();
}

void Podcasts::construireFenetre() {
    m_fenetre = std::make_unique<FenetreOutil>();
    m_fenetre->setWindowTitle(traduire("Podcasts"));
    m_fenetre->setMinimumSize(420, 320);
    m_fenetre->resize(680, 540);
    m_fenetre->surFermeture = relaisFermeture(this);

    auto* contenu = new QWidget;
    m_etat = new LigneEtat(contenu);
    m_etat->setWordWrap(true);
    // Titles, authors and summaries come from feeds: never read as markup.
    m_etat->setTextFormat(Qt::PlainText);
    m_etat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_table = new TablePodcasts(contenu);
    m_table->definirHauteurLigne(26);
    QFont police = m_table->font();
    police.setPointSizeF(police.pointSizeF() + 1);
    m_table->setFont(police);

    m_table->onActivate = appelGarde(&Podcasts::activer);
    m_table->onCancel = appelGarde(&Podcasts::revenir);
    m_table->onDelete = appelGarde(&Podcasts::retirerAbonnement);
    m_table->surResume = appelGarde(&Podcasts::afficherResume);
    // Answers true only while the episodes view is waiting for its feed, after announcing the
    // wait. In any other case, a destroyed controller included, it says nothing and answers false.
    m_table->surAttente = [moi = QPointer<Podcasts>(this)] {
        if (!moi || moi->m_vue != Vue::episodes || !moi->m_chargement)
            return false;
        annoncer(traduire("Chargement des épisodes."));
        return true;
    };
    // The next three callbacks capture the player alone, not the controller: they act the same in
    // every view and need none of its state. The player must therefore live as long as the table
    // can call them.
    LecteurPodcast* lecteur = &m_lecteur;
    m_table->surEspace = [lecteur] { lecteur->pauseOuReprise(); };
    m_table->surDeplacer = [lecteur](double secondes) { lecteur->deplacerLecture(secondes); };
    m_table->surVolume = [lecteur](float pas) { lecteur->ajusterVolume(pas); };
    // Passing this as the context object makes Qt drop the connection when the controller is
    // destroyed, so this lambda needs no guard of its own.
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { activer(); });

    auto* pile = colonneOutil(contenu, 8);
    pile->addWidget(m_etat);
    pile->addWidget(m_table, 1);
    m_fenetre->setCentralWidget(contenu);
}

// ---------------------------------------------------------------- rows and status line

QStringList Podcasts::lignesMenu() const {
    // Zero, one and several each have their own sentence, because the wording changes and not just
    // the number.
    const qsizetype suivis = MemoirePodcasts::abonnements().size();
    QStringList lignes;
    lignes << (suivis == 0   ? traduire("Mes podcasts : aucun pour l’instant")
               : suivis == 1 ? traduire("Mes podcasts : 1 podcast")
                             : traduire("Mes podcasts : %@ podcasts", {QString::number(suivis)}));
    lignes << traduire("Thématiques") << traduire("Rechercher un podcast");
    if (const auto derniere = MemoirePodcasts::derniereEcoute())
        lignes << traduire("Reprendre l’écoute : %@", {derniere->episode.titre});
    return lignes;
}

// Builds a row from the title followed by whatever is known, joined with commas. Only one
// listening mark is added: being loaded in the player wins over being finished, which wins over a
// saved position.
QString Podcasts::ligneEpisode(const EpisodePodcast& episode, const Marques& marques) const {
    QStringList parties{episode.titre};
    if (episode.date && m_formatDate) {
        icu::UnicodeString texte;
        // UDate is a count of milliseconds since 1970, the same unit and origin as
        // toMSecsSinceEpoch(), so no conversion is needed beyond the type.
        m_formatDate->format(UDate(episode.date->toMSecsSinceEpoch()), texte);
        // ICU and Qt both store text as 16-bit UTF-16 units, which is what makes this cast
        // possible. The length is passed explicitly because the ICU buffer need not end with a
        // zero, and QString copies the characters before texte goes away.
        parties << QString(reinterpret_cast<const QChar*>(texte.getBuffer()), texte.length());
    }
    if (episode.duree)
        parties << dureeParlee(*episode.duree);
    // The first test keeps an episode with an empty address from matching the empty adresseEnCours
    // that means nothing is loaded.
    if (!marques.adresseEnCours.isEmpty() && marques.adresseEnCours == episode.adresse) {
        parties << (marques.enPause ? traduire("en pause") : traduire("en écoute"));
    } else if (marques.termines.contains(episode.adresse)) {
        parties << traduire("écouté");
    } else {
        const double position = marques.positions.value(episode.adresse, 0.0);
        // A start of ten seconds or less is not worth resuming: a position of 10 adds nothing,
        // 10.5 adds the mention. An address with no saved position reads as 0 and falls in the
        // same case.
        if (position > 10)
            parties << traduire("reprise à %@", {dureeParlee(position)});
    }
    return parties.join(QStringLiteral(", "));
}

// Reads the finished set, the positions and the player once, so that a list of several hundred
// episodes does not query the memory again for each row.
Podcasts::Marques Podcasts::marquesCourantes() const {
    Marques marques;
    marques.termines = MemoirePodcasts::adressesTerminees();
    marques.positions = MemoirePodcasts::positionsEpisodes();
    if (const auto& enCours = m_lecteur.enCours())
        marques.adresseEnCours = enCours->adresse;
    marques.enPause = m_lecteur.enPause();
    return marques;
}

// Takes a fresh snapshot for this single row. Inside a loop, call marquesCourantes() once and use
// the other overload, as lignes() does.
QString Podcasts::ligneEpisode(const EpisodePodcast& episode) const {
    return ligneEpisode(episode, marquesCourantes());
}

// Rows follow the order of the list they come from, with nothing filtered or sorted, because
// activer() and the other commands use the row number directly as an index into that list.
QStringList Podcasts::lignes() const {
    QStringList lignes;
    switch (m_vue) {
    case Vue::menu:
        return lignesMenu();
    case Vue::abonnements:
        for (const PodcastTrouve& podcast : MemoirePodcasts::abonnements())
            lignes << podcast.titre;
        return lignes;
    case Vue::thematiques:
        for (const ThemePodcast& theme : AnnuairePodcasts::themesPodcasts())
            lignes << theme.titre;
        return lignes;
    case Vue::resultats:
        lignes.reserve(m_resultats.size());
        for (const PodcastTrouve& podcast : m_resultats)
            lignes << (podcast.auteur.isEmpty() ? podcast.titre
                                                : podcast.titre + QStringLiteral(", ") + podcast.auteur);
        return lignes;
    case Vue::episodes: {
        // The list never holds nothing: while the feed loads, and when it gave nothing, one row
        // says so.
        if (m_chargement)
            return {traduire("Chargement des épisodes.")};
        // This row and the loading one match no episode: m_episodes is empty, so row 0 fails the
        // bounds checks in activer(), afficherResume() and optionsPodcasts().
        if (m_episodes.isEmpty())
            return {traduire("Aucun épisode.")};
        const Marques marques = marquesCourantes();
        lignes.reserve(m_episodes.size());
        for (const EpisodePodcast& episode : m_episodes)
            lignes << ligneEpisode(episode, marques);
        return lignes;
    }
    }
    // Each case above returns, so this is reached only if m_vue held a value outside the
    // enumeration.
    return lignes;
}

// Reduces "no selection" and "selection beyond the rows" to -1, so callers have one value to test.
// They still check the row against their own list, which can be shorter than the table when it
// shows a placeholder row.
int Podcasts::ligneChoisie() const {
    const int ligne = m_table->ligneSelectionnee();
    return ligne >= 0 && ligne < m_table->nombreLignes() ? ligne : -1;
}

QString Podcasts::ligneSelectionnee() const {
    const int ligne = ligneChoisie();
    if (ligne < 0)
        return {};
    // Reads the text back from the model, so what is announced is what the row displays, even if
    // the underlying data has changed since the last reload.
    return m_table->model()->index(ligne, 0).data(Qt::DisplayRole).toString();
}

QString Podcasts::phraseSuivi() const {
    return m_podcastOuvert && MemoirePodcasts::estSuivi(m_podcastOuvert->flux)
               ? traduire("Vous suivez ce podcast.")
               : traduire("Commande B pour suivre ce podcast.");
}

// Depends on m_vue, m_chargement, m_podcastOuvert and the results, so these must be up to date
// before the call. It leaves the rows alone, which lets a failed search or theme fetch use it to
// replace its temporary "loading" text without moving the selection.
void Podcasts::consigneVue() {
    QString consigne;
    QString nomListe;
    switch (m_vue) {
    case Vue::menu:
        consigne = traduire("Entrée pour choisir, Échap pour fermer.");
        nomListe = traduire("Menu Podcasts");
        break;
    case Vue::abonnements:
        consigne =
            MemoirePodcasts::abonnements().isEmpty()
                ? traduire("Vous ne suivez encore aucun podcast. Échap pour revenir, puis Rechercher un podcast.")
                : traduire("Entrée pour ouvrir, Suppr pour ne plus suivre, Échap pour revenir.");
        nomListe = traduire("Mes podcasts");
        break;
    case Vue::thematiques:
        consigne = traduire("Entrée pour voir les podcasts d’une thématique, Échap pour revenir.");
        nomListe = traduire("Thématiques");
        break;
    case Vue::resultats:
        consigne = traduire("%@ : %@ podcasts. Entrée pour voir les épisodes, Échap pour revenir.",
                            {m_titreResultats, QString::number(m_resultats.size())});
        nomListe = m_titreResultats;
        break;
    case Vue::episodes:
        consigne = m_chargement
                       ? traduire("Chargement des épisodes.")
                       : traduire("%@ Entrée pour écouter, Espace pour la pause, flèche droite pour le résumé, "
                                  "Commande flèche droite ou gauche pour avancer ou reculer, Commande flèche "
                                  "haut ou bas pour le volume, Échap pour revenir.",
                                  {phraseSuivi()});
        nomListe = m_podcastOuvert ? m_podcastOuvert->titre : traduire("Épisodes");
        break;
    }
    // The player's status comes first in every view, then the keys that apply to the view.
    m_etat->setText(m_lecteur.statutLecture() + QStringLiteral(". ") + consigne);
    m_table->setAccessibleName(nomListe);
}

// The single way to redraw the list: it recomputes the rows, restores a selection and then
// refreshes the status line. Callers may pass a row that no longer exists, or -1.
void Podcasts::recharger(int ligneVoulue) {
    const QStringList nouvelles = lignes();
    m_table->definirLignes(nouvelles);
    // With 3 rows, a request for 5 selects row 2 and a request for -1 selects row 0. The test for
    // an empty list is required, since std::clamp is undefined when its upper bound, here -1, is
    // below its lower one.
    if (!nouvelles.isEmpty())
        m_table->selectionnerLigne(std::clamp(ligneVoulue, 0, int(nouvelles.size()) - 1));
    consigneVue();
}

void Podcasts::rendreFocus() {
    m_table->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- opening and moving between views

void Podcasts::ouvrir() {
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    rendreFocus();
    // Rows may be out of date because player changes are ignored while the window is hidden. The
    // view and the selected row are kept, so the user comes back to where they were.
    recharger(std::max(m_table->ligneSelectionnee(), 0));
    annoncerVue(
        traduire("Podcasts. %@. %@", {m_lecteur.statutLecture(), PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

void Podcasts::activer() {
    const int ligne = ligneChoisie();
    if (ligne < 0)
        return;
    switch (m_vue) {
    case Vue::menu:
        if (ligne == kLigneAbonnements) {
            m_vue = Vue::abonnements;
            recharger(0);
            // The title announced is the first one because recharger(0) has just selected that
            // row.
            const QList<PodcastTrouve> suivis = MemoirePodcasts::abonnements();
            annoncerVue(suivis.isEmpty()
                            ? traduire("Mes podcasts : aucun pour l’instant. Échap pour revenir, puis "
                                       "Rechercher un podcast.")
                            : traduire("Mes podcasts. %@", {PhraseVue::ligne(m_table, suivis.first().titre)}));
        } else if (ligne == kLigneThematiques) {
            afficherThematiques();
        } else if (ligne == kLigneRecherche) {
            rechercher();
        } else if (ligne == kLigneReprise) {
            reprendreEcoute();
        }
        return;
    case Vue::abonnements: {
        const QList<PodcastTrouve> suivis = MemoirePodcasts::abonnements();
        // The list is read again at this moment and may be shorter than the rows on screen, so the
        // index is checked before use.
        if (ligne < suivis.size())
            ouvrirPodcast(suivis[ligne], Vue::abonnements);
        return;
    }
    case Vue::thematiques:
        ouvrirThematique(ligne);
        return;
    case Vue::resultats:
        if (ligne < m_resultats.size())
            ouvrirPodcast(m_resultats[ligne], Vue::resultats);
        return;
    case Vue::episodes: {
        if (!m_podcastOuvert || ligne >= m_episodes.size())
            return;
        const EpisodePodcast episode = m_episodes[ligne];
        const auto& enCours = m_lecteur.enCours();
        // Enter on the episode already loaded toggles pause instead of starting it over. Episodes
        // are compared by address, as titles need not be unique.
        if (enCours && enCours->adresse == episode.adresse)
            m_lecteur.pauseOuReprise();
        else
            m_lecteur.lireEpisode(episode, *m_podcastOuvert);
        return;
    }
    }
}

// Also reachable from the options menu in any view. The theme opened last is selected again, or
// the first one when none has been opened.
void Podcasts::afficherThematiques() {
    m_vue = Vue::thematiques;
    recharger(m_themeOuvert);
    annoncerVue(traduire("Thématiques. %@", {PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

// Each view has one way back, and the row that led to the view left is selected again. Only the
// menu, having nothing behind it, hides the window. Cases that end with break return to the menu
// and share the final announcement; the others announce for themselves.
void Podcasts::revenir() {
    switch (m_vue) {
    case Vue::menu:
        m_fenetre->hide();
        if (surFermeture)
            surFermeture();
        return;
    case Vue::abonnements:
    case Vue::thematiques: {
        const int ligne = m_vue == Vue::abonnements ? kLigneAbonnements : kLigneThematiques;
        m_vue = Vue::menu;
        recharger(ligne);
        break;
    }
    case Vue::resultats:
        // Results come either from a search or from a theme, and afficherResultats() recorded
        // which one, so Escape goes back to the right place.
        if (m_vueAvantResultats == Vue::thematiques) {
            m_vue = Vue::thematiques;
            recharger(m_themeOuvert);
            annoncerVue(traduire("Thématiques. %@", {PhraseVue::ligne(m_table, ligneSelectionnee())}));
            return;
        }
        m_vue = Vue::menu;
        recharger(kLigneRecherche);
        break;
    case Vue::episodes: {
        // Taken before the reset below, because the title is what finds the podcast's row in the
        // list returned to.
        const QString titre = m_podcastOuvert ? m_podcastOuvert->titre : QString();
        m_vue = m_vueAvantEpisodes;
        m_podcastOuvert.reset();
        m_episodes.clear();
        m_chargement = false;
        const QList<PodcastTrouve> liste = m_vue == Vue::resultats ? m_resultats : MemoirePodcasts::abonnements();
        int ligne = 0;
        for (int i = 0; i < liste.size(); ++i)
            if (liste[i].titre == titre) {
                ligne = i;
                break;
            }
        // The user may have stopped following their only podcast from its episode list. Going back
        // would then show an empty list, so the menu is shown instead.
        if (m_vue == Vue::abonnements && liste.isEmpty()) {
            m_vue = Vue::menu;
            ligne = 0;
        }
        recharger(ligne);
        annoncerVue(PhraseVue::ligne(m_table, ligneSelectionnee()));
        return;
    }
    }
    annoncerVue(traduire("Menu Podcasts. %@", {PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

// ---------------------------------------------------------------- search and loading

void Podcasts::rechercher() {
    const ResultatPage reponse = Dialogues::courant().alerteAvecChamp(
        traduire("Rechercher un podcast"), traduire("Tapez un nom de podcast, d’émission ou un sujet, puis Entrée."),
        ChampPage{traduire("Rechercher un podcast"), QString(), false}, false,
        {traduire("Rechercher"), traduire("Annuler")}, 1);
    // value(0) gives an empty text if the dialog returned no field at all. Trimming makes a search
    // of only spaces count as empty.
    const QString mots = reponse.valeurs.value(0).trimmed();
    // Choice 0 is the search button. On cancel or an empty text, ouvrir() brings the window back
    // and announces the current row.
    if (reponse.choix != 0 || mots.isEmpty()) {
        ouvrir();
        return;
    }
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    rendreFocus();
    m_etat->setText(traduire("Recherche de « %@ »…", {mots}));
    annoncer(traduire("Recherche en cours."));
    // The task works on a copy and never reads this object's members from the pool thread. It only
    // carries the guarded pointer along, which is tested once back on the main thread.
    const AnnuairePodcasts annuaire = m_annuaire;
    QPointer<Podcasts> moi(this);
    AnnuaireRadio::poolRequetes().start([annuaire, mots, moi] {
        auto liste = annuaire.rechercherPodcasts(mots);
        surFilPrincipal([moi, mots, liste = std::move(liste)] {
            if (moi)
                moi->rechercheTerminee(liste, mots);
        });
    });
}

// An absent list means the request failed, an empty one that the service answered with no match;
// each has its own message. In both cases the rows already on screen stay.
void Podcasts::rechercheTerminee(const std::optional<QList<PodcastTrouve>>& liste, const QString& mots) {
    Q_ASSERT(QThread::currentThread() == thread());
    // Whatever is shown now: a search always answers.
    if (!liste) {
        consigneVue();
        annoncer(traduire("La recherche n’a pas abouti. Vérifiez votre connexion à Internet."));
    } else if (liste->isEmpty()) {
        consigneVue();
        annoncer(traduire("Aucun podcast trouvé pour « %@ ».", {mots}));
    } else {
        afficherResultats(*liste, traduire("Résultats pour « %@ »", {mots}), Vue::menu);
    }
}

// Shared by searches and themes. The title is stored because consigneVue() uses it later, both in
// the status line and as the list's accessible name, and the origin because revenir() needs it.
void Podcasts::afficherResultats(const QList<PodcastTrouve>& liste, const QString& titre, Vue depuis) {
    m_resultats = liste;
    m_titreResultats = titre;
    m_vueAvantResultats = depuis;
    m_vue = Vue::resultats;
    rendreFocus();
    recharger(0);
    annoncerVue(traduire("%@, %@ podcasts. %@",
                         {titre, QString::number(liste.size()), PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

void Podcasts::ouvrirThematique(int theme) {
    const QList<ThemePodcast>& themes = AnnuairePodcasts::themesPodcasts();
    if (theme < 0 || theme >= themes.size())
        return;
    // Recorded before the request starts, since thematiqueChargee() compares it with the theme it
    // receives. If theme 2 is opened and then theme 5 before the first answer arrives, the answer
    // for 2 is dropped.
    m_themeOuvert = theme;
    const ThemePodcast& choisi = themes[theme];
    // A theme already loaded is shown at once, without a new request, until viderListes() empties
    // this store.
    const auto enMemoire = m_themesCharges.constFind(theme);
    if (enMemoire != m_themesCharges.cend()) {
        afficherResultats(*enMemoire, choisi.titre, Vue::thematiques);
        return;
    }
    m_etat->setText(traduire("Chargement de la thématique %@…", {choisi.titre}));
    annoncer(traduire("Chargement de %@. Veuillez patienter.", {choisi.titre}));
    const AnnuairePodcasts annuaire = m_annuaire;
    QPointer<Podcasts> moi(this);
    AnnuaireRadio::poolRequetes().start([annuaire, choisi, theme, moi] {
        auto liste = annuaire.podcastsDuTheme(choisi);
        surFilPrincipal([moi, theme, liste = std::move(liste)] {
            if (moi)
                moi->thematiqueChargee(liste, theme);
        });
    });
}

void Podcasts::thematiqueChargee(const std::optional<QList<PodcastTrouve>>& liste, int theme) {
    Q_ASSERT(QThread::currentThread() == thread());
    // The user left the theme list, or opened another theme: nothing changes, nothing is kept.
    if (m_vue != Vue::thematiques || m_themeOuvert != theme)
        return;
    const QString titre = AnnuairePodcasts::themesPodcasts().value(theme).titre;
    if (liste && !liste->isEmpty()) {
        // Only a list with something in it is kept. After a failure or an empty answer, opening
        // the theme again sends a new request.
        m_themesCharges.insert(theme, *liste);
        afficherResultats(*liste, titre, Vue::thematiques);
        return;
    }
    consigneVue();
    annoncer(traduire("Les podcasts de %@ n’ont pas pu être chargés. Vérifiez votre connexion à Internet.", {titre}));
}

// Switches to the episodes view before anything is fetched: old episodes are cleared and
// m_chargement is set, so that recharger(0) shows the loading row rather than the previous podcast
// or "Aucun épisode.".
void Podcasts::ouvrirPodcast(const PodcastTrouve& podcast, Vue depuis) {
    m_vueAvantEpisodes = depuis;
    m_podcastOuvert = podcast;
    m_episodes.clear();
    m_vue = Vue::episodes;
    m_chargement = true;
    recharger(0);
    annoncer(traduire("Chargement de %@.", {podcast.titre}));
    const FluxPodcasts::Telechargement telechargement = m_telechargement;
    QPointer<Podcasts> moi(this);
    AnnuaireRadio::poolRequetes().start([telechargement, podcast, moi] {
        auto liste = FluxPodcasts::chargerEpisodes(podcast, telechargement);
        surFilPrincipal([moi, podcast, liste = std::move(liste)] {
            if (moi)
                moi->episodesCharges(liste, podcast);
        });
    });
}

void Podcasts::episodesCharges(const std::optional<QList<EpisodePodcast>>& liste, const PodcastTrouve& podcast) {
    Q_ASSERT(QThread::currentThread() == thread());
    // The user has left, or opened another podcast meanwhile.
    if (m_vue != Vue::episodes || !m_podcastOuvert || m_podcastOuvert->titre != podcast.titre ||
        m_podcastOuvert->auteur != podcast.auteur || m_podcastOuvert->flux != podcast.flux)
        return;
    // Must be cleared before recharger(), otherwise lignes() would go on showing the loading row.
    // On failure m_episodes is still empty, so the row becomes "Aucun épisode.".
    m_chargement = false;
    if (!liste || liste->isEmpty()) {
        recharger(0);
        annoncer(traduire("Les épisodes de %@ n’ont pas pu être chargés. Vérifiez votre connexion à Internet.",
                          {podcast.titre}));
        return;
    }
    m_episodes = *liste;
    // Lands on the episode loaded in the player when this feed contains it, otherwise on the first
    // row.
    int ligne = 0;
    if (const auto& enCours = m_lecteur.enCours())
        for (int i = 0; i < m_episodes.size(); ++i)
            if (m_episodes[i].adresse == enCours->adresse) {
                ligne = i;
                break;
            }
    recharger(ligne);
    const QString suivi = MemoirePodcasts::estSuivi(podcast.flux) ? traduire("Vous suivez ce podcast.")
                                                                  : traduire("Commande B pour le suivre.");
    annoncerVue(traduire("%@, %@ épisodes. %@ %@", {podcast.titre, QString::number(m_episodes.size()), suivi,
                                                    PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

// ---------------------------------------------------------------- commands and dialogs

void Podcasts::basculerSuivi() {
    // The podcast concerned depends on the view: the selected result, or the podcast whose
    // episodes are shown. It is copied, so the steps after the dialog do not depend on the lists
    // staying unchanged. The followed list has its own path in retirerAbonnement().
    std::optional<PodcastTrouve> podcast;
    const int ligne = ligneChoisie();
    if (m_vue == Vue::resultats && ligne >= 0 && ligne < m_resultats.size()) {
        podcast = m_resultats[ligne];
    } else if (m_vue == Vue::episodes && m_podcastOuvert) {
        podcast = m_podcastOuvert;
    } else if (m_vue == Vue::abonnements) {
        retirerAbonnement();
        return;
    }
    // Reached from the menu and the themes, where no row is a podcast, and from results with no
    // valid selection.
    if (!podcast) {
        annoncer(traduire("Choisissez d’abord un podcast."));
        return;
    }
    if (!MemoirePodcasts::estSuivi(podcast->flux)) {
        if (!MemoirePodcasts::suivrePodcast(*podcast)) {
            rendreFocus();
            return; // the reason was said
        }
        annoncer(traduire("%@ est ajouté à Mes podcasts.", {podcast->titre}));
    } else {
        const int reponse = Dialogues::courant().alerte(
            traduire("Ne plus suivre %@ ?", {podcast->titre}),
            traduire("Le podcast sera retiré de Mes podcasts. Vous pourrez le retrouver avec la recherche ou les "
                     "thématiques."),
            {traduire("Annuler"), traduire("Ne plus suivre")}, 0);
        // Only answer 1, the second button, removes the podcast; any other value keeps it and says
        // so.
        if (reponse != 1) {
            rendreFocus();
            annoncer(traduire("Vous suivez toujours %@.", {podcast->titre}));
            return;
        }
        if (!MemoirePodcasts::nePlusSuivre(podcast->flux)) {
            rendreFocus();
            return;
        }
        annoncer(traduire("Vous ne suivez plus %@.", {podcast->titre}));
    }
    rendreFocus();
    // In the episodes view this also updates the sentence in the status line saying whether the
    // podcast is followed. A row of -1 is brought back to 0 by recharger().
    recharger(ligne);
}

void Podcasts::retirerAbonnement() {
    // The table calls this for the delete key whatever it shows, so the other views have to be
    // excluded here.
    if (m_vue != Vue::abonnements)
        return;
    const int ligne = ligneChoisie();
    const QList<PodcastTrouve> suivis = MemoirePodcasts::abonnements();
    if (ligne < 0 || ligne >= suivis.size())
        return;
    const PodcastTrouve podcast = suivis[ligne];
    const int reponse = Dialogues::courant().alerte(
        traduire("Ne plus suivre %@ ?", {podcast.titre}),
        traduire("Le podcast sera retiré de Mes podcasts. Vous pourrez le retrouver avec la recherche."),
        {traduire("Annuler"), traduire("Ne plus suivre")}, 0);
    // Done before the answer is examined, so that the list gets the focus back whether the user
    // confirms or not.
    rendreFocus();
    if (reponse != 1)
        return;
    if (!MemoirePodcasts::nePlusSuivre(podcast.flux))
        return;
    // The same row number now holds the next podcast. If the last of three was removed, row 2 no
    // longer exists and recharger() selects row 1.
    recharger(ligne);
    annoncerVue(
        traduire("Vous ne suivez plus %@. %@", {podcast.titre, PhraseVue::ligne(m_table, ligneSelectionnee())}));
}

void Podcasts::afficherResume() {
    if (m_vue != Vue::episodes)
        return;
    const int ligne = ligneChoisie();
    if (ligne < 0 || ligne >= m_episodes.size())
        return;
    const EpisodePodcast episode = m_episodes[ligne];
    Dialogues::courant().lireTexte(
        episode.titre, episode.resume.isEmpty() ? traduire("Aucun résumé pour cet épisode.") : episode.resume,
        traduire("Fermer (Échap)"));
    rendreFocus();
    m_table->selectionnerLigne(ligne);
}

// elements and actions are parallel lists: the index chosen in the first picks the function in the
// second. An entry added under a condition must be added to both, at the same place.
void Podcasts::optionsPodcasts() {
    QStringList elements;
    QList<std::function<void()>> actions;
    QPointer<Podcasts> moi(this);
    if (m_vue == Vue::episodes) {
        const int ligne = ligneChoisie();
        if (ligne >= 0 && ligne < m_episodes.size()) {
            // The episode and its finished state are captured as they are now, so the action does
            // what its label announced, whatever row is selected by then.
            const EpisodePodcast episode = m_episodes[ligne];
            const bool termine = MemoirePodcasts::estTermine(episode);
            elements << (termine ? traduire("Marquer l’épisode comme non écouté")
                                 : traduire("Marquer l’épisode comme écouté"));
            actions << [moi, episode, termine] {
                if (moi)
                    moi->marquerEpisode(episode, termine);
            };
        }
    }
    elements << traduire("Rechercher un podcast") << traduire("Thématiques") << traduire("Vitesse de lecture")
             << traduire("Où en est l’écoute");
    actions << appelGarde(&Podcasts::rechercher) << appelGarde(&Podcasts::afficherThematiques)
            << appelGarde(&Podcasts::menuVitesse) << [moi] {
                   if (moi)
                       annoncer(moi->m_lecteur.ouEnEst());
               };
    if (m_vue == Vue::episodes && m_podcastOuvert) {
        elements << (MemoirePodcasts::estSuivi(m_podcastOuvert->flux)
                         ? traduire("Ne plus suivre ce podcast (confirmation demandée)")
                         : traduire("Suivre ce podcast"));
        actions << appelGarde(&Podcasts::basculerSuivi);
    }
    const auto choix = Dialogues::courant().choisir(traduire("Options des podcasts"), elements, 0);
    // Closing the menu without choosing gives no value, and nothing is run.
    if (choix && *choix >= 0 && *choix < actions.size())
        actions[*choix]();
    // The guarded pointer is tested again because the menu and the chosen action have run in
    // between.
    if (moi)
        rendreFocus();
}

// Takes the state before the change and stores its opposite; the reload then updates the row's
// mark.
void Podcasts::marquerEpisode(const EpisodePodcast& episode, bool etaitTermine) {
    MemoirePodcasts::marquerTermine(episode, !etaitTermine);
    recharger(m_table->ligneSelectionnee());
    annoncer(etaitTermine ? traduire("Épisode marqué comme non écouté.") : traduire("Épisode marqué comme écouté."));
}

void Podcasts::menuVitesse() {
    // The mark follows the stored number itself; the preselected row the speed in force.
    bool nombre = false;
    const double stockee = Dossiers::reglages()->value(QStringLiteral("podcast.vitesse")).toDouble(&nombre);
    // When no number is stored, normal speed gets the mark. A stored number that is not among
    // kVitesses, such as 1.1, leaves every row unmarked.
    const float marquee = nombre ? float(stockee) : 1.0f;
    const float enVigueur = MemoirePodcasts::vitesseLecture();
    QStringList libelles;
    // Row 1 is normal speed in kVitesses, and stays selected if the speed in force matches none of
    // them.
    int preselection = 1;
    for (int i = 0; i < int(kVitesses.size()); ++i) {
        const QString libelle = libelleVitesse(kVitesses[i]);
        libelles << (kVitesses[i] == marquee ? traduire("%@, actuelle", {libelle}) : libelle);
        if (kVitesses[i] == enVigueur)
            preselection = i;
    }
    const auto choix =
        Dialogues::courant().choisir(traduire("Vitesse de lecture des podcasts"), libelles, preselection);
    // This command can be called from outside while the podcasts window is hidden, in which case
    // the focus is left where it is.
    if (m_fenetre->isVisible())
        rendreFocus();
    if (!choix || *choix < 0 || *choix >= int(kVitesses.size()))
        return;
    const float vitesse = kVitesses[*choix];
    m_lecteur.changerVitesse(vitesse);
    annoncer(traduire("Vitesse : %@.", {libelleVitesse(vitesse)}));
}

// Follows the same rule as activer(): an episode already loaded toggles pause, otherwise the
// stored one is started with its podcast. The view does not change.
void Podcasts::reprendreEcoute() {
    const auto derniere = MemoirePodcasts::derniereEcoute();
    if (!derniere)
        return;
    const auto& enCours = m_lecteur.enCours();
    if (enCours && enCours->adresse == derniere->episode.adresse)
        m_lecteur.pauseOuReprise();
    else
        m_lecteur.lireEpisode(derniere->episode, derniere->podcast);
}

// Forgets what was fetched and returns to the menu; the player is not stopped. A theme or episode
// answer still on its way is then dropped, because m_vue no longer matches, while a search answer
// would still be shown.
void Podcasts::viderListes() {
    m_vue = Vue::menu;
    m_resultats.clear();
    m_themesCharges.clear();
    m_podcastOuvert.reset();
    m_episodes.clear();
    recharger(0);
}

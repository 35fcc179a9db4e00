/*
 * Runs the radio's window from one piece of state: m_vue says which list is current, and the rows,
 * the status line and the effect of Enter, Delete and Escape follow from it. A change of view sets
 * m_vue and its data, then calls selectionner, which rebuilds the rows, picks one and rewrites the
 * status. Announcements that quote the chosen row come after that, since it is read back from the
 * table. Downloads and searches run on the request pool and return through surFilPrincipal.
 */
#include "radio/ui/Radio.h"

#include "app/Alertes.h"
#include "app/FilPrincipal.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "app/widgets/PhraseVue.h"
#include "platform/Dialogues.h"
#include "platform/LecteurFlux.h"
#include "radio/FavorisRadio.h"
#include "radio/LecteurRadio.h"
#include "radio/MiseEnVeille.h"
#include "radio/ReveilRadio.h"
#include "radio/ui/TableRadio.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>

#include <unicode/locid.h>

namespace {
// Row numbers of the menu, which must match the order in which lignes() builds it: favourites on
// row 0, then these two, then the folders from row 3. activer and revenir both count on them.
constexpr int kLigneRecherche = 1;
constexpr int kLigneVeille = 2;
constexpr int kPremierDossier = 3;

// The window's close only hides it and tells its owner.
class FenetreRadio : public QWidget {
public:
    std::function<void()> surFermeture;

protected:
    void closeEvent(QCloseEvent* evenement) override {
        // Refusing the event keeps Qt from closing the widget, so the rows and the view stay as
        // they were for the next ouvrir().
        evenement->ignore();
        hide();
        if (surFermeture)
            surFermeture();
    }
};

// The region's name in the interface language, or nothing when the locale does not know it.
QString nomPays(const QString& code) {
    // The cache holds one language at a time and is emptied when the locale's name changes. It has
    // no lock, so calls must stay on one thread.
    static QHash<QString, QString> noms;
    static QString langue;
    const QString locale = localeCourante().name();
    if (langue != locale) {
        noms.clear();
        langue = locale;
    }
    auto trouve = noms.constFind(code);
    if (trouve != noms.cend())
        return *trouve;
    const QByteArray region = code.toUpper().toLatin1();
    icu::UnicodeString nom;
    // A locale with a region and no language: the code "fr" becomes "FR", which ICU names "France"
    // for a French interface.
    icu::Locale(nullptr, region.constData()).getDisplayCountry(icu::Locale(locale.toLatin1().constData()), nom);
    QString texte(reinterpret_cast<const QChar*>(nom.getBuffer()), nom.length());
    // ICU hands back the code itself when it has no name for it. That becomes an empty text, which
    // is cached too, so an unknown code is not looked up again until the language changes.
    if (texte.compare(code, Qt::CaseInsensitive) == 0)
        texte.clear();
    noms.insert(code, texte);
    return texte;
}
} // namespace

Radio::Radio(LecteurRadio& lecteur, MiseEnVeille& veille, std::function<ReveilRadio*()> reveil, AnnuaireRadio annuaire)
    : m_lecteur(lecteur), m_veille(veille), m_reveil(std::move(reveil)), m_annuaire(std::move(annuaire)) {
    construireFenetre();
    QPointer<Radio> moi(this);
    // The player is only referenced and may keep this callback longer than this object lives; the
    // QPointer then makes it do nothing.
    m_lecteur.surChangement = [moi] {
        if (moi)
            moi->mettreAJourEtat();
    };
    selectionner(0);
}

Radio::~Radio() {
    // The window was created without a parent, so Qt does not delete it with this object; the
    // table and the status line go with it as its children.
    delete m_fenetre;
}

QWidget* Radio::fenetre() const {
    return m_fenetre;
}

void Radio::construireFenetre() {
    auto* fenetre = new FenetreRadio;
    m_fenetre = fenetre;
    m_fenetre->setWindowTitle(traduire("Radio"));
    m_fenetre->setMinimumSize(420, 320);
    m_fenetre->resize(620, 520);
    QPointer<Radio> moi(this);
    fenetre->surFermeture = relaisFermeture(this);

    m_etat = new LigneEtat(m_fenetre);
    m_etat->setWordWrap(true);
    m_etat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_table = new TableRadio(m_fenetre);
    m_table->definirHauteurLigne(26);
    QFont police = m_table->font();
    police.setPointSizeF(police.pointSizeF() + 1);
    m_table->setFont(police);

    m_table->onActivate = [moi] {
        if (moi)
            moi->activer();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->revenir();
    };
    m_table->onDelete = [moi] {
        if (moi)
            moi->supprimerFavori();
    };
    m_table->surVolume = [moi](float pas) {
        if (moi)
            moi->m_lecteur.changerVolume(pas);
    };
    m_table->surDeplacer = [moi](int pas) {
        if (moi)
            moi->deplacerFavoriChoisi(pas);
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { activer(); });

    auto* pile = colonneOutil(m_fenetre, 8);
    pile->addWidget(m_etat);
    pile->addWidget(m_table, 1);
}

// ---------------------------------------------------------------- rows and status

QList<StationRadio> Radio::stationsAffichees() const {
    // Outside the menu, row i of the table is station i of this list; stationChoisie depends on
    // both keeping the same order.
    switch (m_vue) {
    case Vue::menu:
        return {};
    case Vue::recherche:
        return m_resultatsRecherche;
    case Vue::favoris:
        return FavorisRadio::liste();
    case Vue::dossier:
        return m_listes.value(m_dossier);
    }
    return {};
}

QStringList Radio::lignes() const {
    QStringList lignes;
    if (m_vue == Vue::menu) {
        const qsizetype favoris = FavorisRadio::liste().size();
        lignes << (favoris == 0   ? traduire("Favoris : aucun pour l’instant")
                   : favoris == 1 ? traduire("Favoris : 1 radio")
                                  : traduire("Favoris : %@ radios", {QString::number(favoris)}));
        lignes << traduire("Chercher une radio") << traduire("Réveil et mise en veille");
        for (DossierRadio dossier : m_dossiers)
            lignes << nom(dossier);
        return lignes;
    }
    const QList<StationRadio> stations = stationsAffichees();
    if (m_vue == Vue::favoris) {
        for (const StationRadio& station : stations)
            lignes << station.nom;
        return lignes;
    }
    // One read of the favourites for the whole list.
    QSet<QString> favoris;
    for (const StationRadio& favori : FavorisRadio::liste())
        favoris.insert(favori.id);
    const QString marque = traduire(", favori");
    lignes.reserve(stations.size());
    for (const StationRadio& station : stations) {
        QString ligne = station.nom;
        // Only search results name the country. In a French interface a result "Jazz" with code
        // "fr" reads "Jazz, France", and "Jazz, France, favori" once it is a favourite.
        if (m_vue == Vue::recherche && station.pays && !station.pays->isEmpty()) {
            const QString pays = nomPays(*station.pays);
            if (!pays.isEmpty())
                ligne += QStringLiteral(", ") + pays;
        }
        if (favoris.contains(station.id))
            ligne += marque;
        lignes << ligne;
    }
    return lignes;
}

QString Radio::ligneChoisie() const {
    const int ligne = m_table->ligneSelectionnee();
    const QStringList toutes = m_table->lignes();
    return ligne >= 0 && ligne < toutes.size() ? toutes[ligne] : QString();
}

// Refills the table for the current view, so callers set m_vue and its data first. The row is
// clamped: after removing the last of four favourites, row 3 becomes row 2. An empty list gets no
// selection, but its status is still written.
void Radio::selectionner(int ligne) {
    const QStringList nouvelles = lignes();
    m_table->remplacerLignes(nouvelles);
    if (!nouvelles.isEmpty())
        m_table->selectionnerLigne(std::clamp(ligne, 0, int(nouvelles.size()) - 1));
    mettreAJourEtat();
}

// Rebuilds the status from the current state without touching rows or selection, so the player may
// trigger it while the user is moving through the list.
void Radio::mettreAJourEtat() {
    const QString lecture = m_lecteur.etatLecture();
    // Begins with a space because it follows the player's sentence directly in "%@.%@"; without a
    // timer it leaves no gap.
    const QString veille = m_veille.fin() ? traduire(" Mise en veille %@.", {m_veille.tempsRestant()}) : QString();
    QString texte;
    QString nomListe;
    switch (m_vue) {
    case Vue::menu:
        texte = traduire("%@.%@ Menu Radio : Entrée pour ouvrir, Échap pour fermer.", {lecture, veille});
        nomListe = traduire("Menu Radio");
        break;
    case Vue::favoris:
        texte = FavorisRadio::liste().isEmpty()
                    ? traduire("%@.%@ Aucun favori. Dans une liste de radios, Commande B ajoute la radio choisie aux "
                               "favoris. Échap pour revenir.",
                               {lecture, veille})
                    : traduire("%@.%@ Entrée pour écouter, Suppr pour retirer des favoris, Option flèche haut ou bas "
                               "pour ranger, Commande flèche haut ou bas pour le volume, Échap pour revenir.",
                               {lecture, veille});
        nomListe = traduire("Favoris");
        break;
    case Vue::recherche: {
        const qsizetype n = m_resultatsRecherche.size();
        const QString trouvees = n < 2 ? traduire("%@ radio trouvée", {QString::number(n)})
                                       : traduire("%@ radios trouvées", {QString::number(n)});
        texte = traduire("%@.%@ %@ pour « %@ ». Entrée pour écouter, Commande B pour les favoris, Échap pour revenir.",
                         {lecture, veille, trouvees, m_termeRecherche});
        nomListe = traduire("Radios trouvées pour %@", {m_termeRecherche});
        break;
    }
    case Vue::dossier: {
        const QList<StationRadio> liste = m_listes.value(m_dossier);
        // The order matters: a list already at hand shows its count even while a newer one is
        // downloading; the loading text is for an empty folder.
        const QString contenu = !liste.isEmpty()                   ? texteNombre(m_dossier, liste.size())
                                : m_chargement.contains(m_dossier) ? traduire("Chargement de %@", {nom(m_dossier)})
                                                                   : traduire("Aucune radio");
        texte = traduire("%@.%@ %@. Entrée pour écouter, lettres pour aller à une radio, Commande B pour les favoris, "
                         "Commande flèche haut ou bas pour le volume, Commande P pour arrêter, Échap pour revenir.",
                         {lecture, veille, contenu});
        nomListe = nom(m_dossier);
        break;
    }
    }
    m_etat->setText(texte);
    m_table->setAccessibleName(nomListe);
}

// ---------------------------------------------------------------- opening and keys

void Radio::ouvrir() {
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);
    // The view is kept while the window is hidden. The row is read before the refill and stays the
    // same if it still exists; -1, no selection, becomes 0.
    selectionner(std::max(m_table->ligneSelectionnee(), 0));
    annoncerVue(traduire("Radio. %@. %@", {m_lecteur.etatLecture(), PhraseVue::ligne(m_table, ligneChoisie())}));
}

std::optional<StationRadio> Radio::stationChoisie() const {
    if (m_vue == Vue::menu)
        return std::nullopt;
    const int ligne = m_table->ligneSelectionnee();
    const QList<StationRadio> stations = stationsAffichees();
    // Covers no selection (-1) and a list that has become shorter than the rows on screen, which
    // can happen with favourites as they are read afresh.
    if (ligne < 0 || ligne >= stations.size())
        return std::nullopt;
    return stations[ligne];
}

void Radio::activer() {
    if (m_vue == Vue::menu) {
        const int ligne = m_table->ligneSelectionnee();
        if (ligne == 0) {
            m_vue = Vue::favoris;
            selectionner(0);
            if (FavorisRadio::liste().isEmpty())
                annoncer(traduire("Favoris : aucun pour l’instant. Dans une liste de radios, Commande B ajoute la "
                                  "radio choisie aux favoris."));
            else
                annoncerVue(traduire("Favoris. %@", {PhraseVue::ligne(m_table, ligneChoisie())}));
        } else if (ligne == kLigneRecherche) {
            demanderRecherche();
        } else if (ligne == kLigneVeille) {
            menuVeilleReveil();
        } else if (ligne >= kPremierDossier && ligne - kPremierDossier < m_dossiers.size()) {
            // Row 3 gives index 0 and row 4 index 1; the test above keeps the index inside
            // m_dossiers.
            ouvrirDossier(m_dossiers[ligne - kPremierDossier]);
        }
        return;
    }
    const auto station = stationChoisie();
    if (!station)
        return;
    if (!m_lecteur.lire(*station)) {
        annoncer(LecteurFlux::moteurDisponible()
                     ? traduire("%@ ne répond pas. Choisissez une autre radio.", {station->nom})
                     : LecteurRadio::phraseSansMoteur());
        mettreAJourEtat();
        return;
    }
    annoncer(FavorisRadio::estFavori(station->id)
                 ? traduire("Lecture : %@.", {station->nom})
                 : traduire("Lecture : %@. Commande B pour ajouter aux favoris.", {station->nom}));
}

void Radio::revenir() {
    if (m_vue == Vue::menu) {
        // hide() does not go through closeEvent, so the owner is told here.
        m_fenetre->hide();
        if (surFermeture)
            surFermeture();
        return;
    }
    // Worked out while m_vue still names the view being left, so the menu comes back on the row
    // that led there: the second folder gives 3 + 1 = 4.
    const int ligne = m_vue == Vue::favoris     ? 0
                      : m_vue == Vue::recherche ? kLigneRecherche
                                                : kPremierDossier + int(m_dossiers.indexOf(m_dossier));
    m_vue = Vue::menu;
    selectionner(ligne);
    annoncerVue(traduire("Menu Radio. %@", {PhraseVue::ligne(m_table, ligneChoisie())}));
}

void Radio::supprimerFavori() {
    if (m_vue != Vue::favoris)
        return;
    const auto station = stationChoisie();
    if (!station)
        return;
    // Kept from before the removal: the following favourite moves up into this row, and
    // selectionner falls back to the new last row if there is none.
    const int ligne = m_table->ligneSelectionnee();
    if (!FavorisRadio::basculerFavori(*station))
        return; // the reason was said
    selectionner(ligne);
    annoncerVue(traduire("%@ retirée des favoris. %@", {station->nom, PhraseVue::ligne(m_table, ligneChoisie())}));
}

void Radio::deplacerFavoriChoisi(int pas) {
    if (m_vue != Vue::favoris)
        return;
    const int ligne = m_table->ligneSelectionnee();
    // Three answers are told apart below: nothing when the row cannot move that way, the same row
    // when the order did not change, or the new row.
    const auto nouvelle = ligne >= 0 ? FavorisRadio::deplacerFavori(ligne, pas) : std::nullopt;
    if (!nouvelle) {
        annoncer(pas < 0 ? traduire("Déjà en haut.") : traduire("Déjà en bas."));
        return;
    }
    if (*nouvelle == ligne)
        return; // not written, and said why
    selectionner(int(*nouvelle));
    annoncer(traduire("%@, position %@ sur %@.",
                      {ligneChoisie(), QString::number(*nouvelle + 1), QString::number(m_table->nombreLignes())}));
}

void Radio::basculerFavoriChoisi() {
    std::optional<StationRadio> station;
    // The selected station counts only while this window is in front. From elsewhere, or from the
    // menu, the command applies to the station being played.
    if (m_fenetre->isActiveWindow())
        station = stationChoisie();
    if (!station)
        station = m_lecteur.enCours();
    if (!station) {
        annoncer(traduire("Choisissez d’abord une radio dans une liste."));
        return;
    }
    const std::optional<bool> ajoutee = FavorisRadio::basculerFavori(*station);
    if (!ajoutee)
        return; // the reason was said
    selectionner(std::max(m_table->ligneSelectionnee(), 0));
    annoncer(*ajoutee ? traduire("%@ ajoutée aux favoris.", {station->nom})
                      : traduire("%@ retirée des favoris.", {station->nom}));
}

void Radio::rendreFocus() {
    if (m_fenetre->isVisible())
        m_table->setFocus(Qt::OtherFocusReason);
}

void Radio::optionsRadio() {
    // The two lists run in parallel: the chosen index picks the action, so each label needs its
    // action at the same place. Without a chosen station the first entry is missing and the rest
    // move up by one.
    QStringList elements;
    QList<std::function<void()>> actions;
    if (const auto station = stationChoisie()) {
        elements << (FavorisRadio::estFavori(station->id) ? traduire("Retirer %@ des favoris", {station->nom})
                                                          : traduire("Ajouter %@ aux favoris", {station->nom}));
        actions << [this] { basculerFavoriChoisi(); };
    }
    elements << traduire("Chercher une radio") << traduire("Réveil et mise en veille")
             << traduire("Mise en veille (actuellement %@)", {m_veille.tempsRestant()});
    actions << [this] { demanderRecherche(); } << [this] { menuVeilleReveil(); } << [this] { m_veille.menuVeille(); };
    if (m_vue == Vue::favoris && FavorisRadio::liste().size() > 1) {
        elements << traduire("Monter la radio choisie") << traduire("Descendre la radio choisie");
        actions << [this] { deplacerFavoriChoisi(-1); } << [this] { deplacerFavoriChoisi(1); };
    }
    const auto choix = Dialogues::courant().choisir(traduire("Options de la Radio"), elements, 0);
    if (choix && *choix >= 0 && *choix < actions.size()) {
        actions[*choix]();
        rendreFocus();
        mettreAJourEtat();
        return;
    }
    rendreFocus();
}

void Radio::menuVeilleReveil() {
    const auto station = stationChoisie();
    // The alarm is fetched at each opening and may be absent; its row then reads as disabled and
    // opens nothing.
    ReveilRadio* reveil = m_reveil ? m_reveil() : nullptr;
    const QString etatReveil = reveil ? reveil->etatReveil() : traduire("Réveil : désactivé");
    const auto choix = Dialogues::courant().choisir(
        traduire("Réveil et mise en veille"),
        {etatReveil, traduire("Mise en veille (actuellement %@)", {m_veille.tempsRestant()})}, 0);
    if (choix == 0 && reveil)
        reveil->menuReveil(station);
    else if (choix == 1)
        m_veille.menuVeille();
    rendreFocus();
    if (choix)
        mettreAJourEtat();
}

void Radio::viderListes() {
    // m_chargement is left as it is, so a download under way is not started twice and its list is
    // still stored on arrival. The menu is shown because an open folder has just lost its rows.
    m_listes.clear();
    m_miseAJourFaite.clear();
    m_vue = Vue::menu;
    selectionner(0);
}

// ---------------------------------------------------------------- folders and search

void Radio::ouvrirDossier(DossierRadio dossier) {
    m_vue = Vue::dossier;
    m_dossier = dossier;
    // Memory comes first and the cache second, so there may be rows to show before a download is
    // even considered.
    if (!m_listes.contains(dossier))
        if (auto liste = AnnuaireRadio::listeEnCache(dossier))
            m_listes.insert(dossier, *liste);
    selectionner(0);
    const QList<StationRadio> liste = m_listes.value(dossier);
    if (!liste.isEmpty())
        annoncerVue(texteNombre(dossier, liste.size()) + QStringLiteral(". ") +
                    PhraseVue::ligne(m_table, ligneChoisie()));
    else if (dossier == DossierRadio::france)
        annoncer(traduire("Chargement des radios françaises. Veuillez patienter."));
    else
        annoncer(traduire("Chargement des radios du monde. La première fois, cela peut prendre quelques minutes. "
                          "Veuillez patienter."));

    // One download at a time for each folder, and no second one after a success until viderListes.
    // A failure sets no mark, so opening the folder again tries again.
    if (m_miseAJourFaite.contains(dossier) || m_chargement.contains(dossier))
        return;
    if (!liste.isEmpty() && AnnuaireRadio::listeRecente(dossier)) {
        m_miseAJourFaite.insert(dossier);
        return;
    }
    m_chargement.insert(dossier);
    mettreAJourEtat();
    // finChargement uses this to stay quiet when a list was already announced and is merely
    // replaced.
    const bool listeMontree = !liste.isEmpty();
    // The job works on a copy of the directory and on captured values, not on members, because
    // this object may be gone before the download ends.
    const AnnuaireRadio annuaire = m_annuaire;
    QPointer<Radio> moi(this);
    AnnuaireRadio::poolRequetes().start([annuaire, dossier, listeMontree, moi] {
        auto telechargee = annuaire.telechargerListe(dossier);
        // Saved from the worker, so the list is kept even if the window no longer exists.
        if (telechargee)
            AnnuaireRadio::enregistrerListe(*telechargee, dossier);
        // The pointer is tested on the main thread, where this object lives; on the worker, the
        // object could be destroyed right after the test.
        surFilPrincipal([moi, dossier, listeMontree, telechargee = std::move(telechargee)] {
            if (moi)
                moi->finChargement(dossier, telechargee, listeMontree);
        });
    });
}

void Radio::finChargement(DossierRadio dossier, const std::optional<QList<StationRadio>>& liste, bool listeMontree) {
    Q_ASSERT(QThread::currentThread() == thread());
    m_chargement.remove(dossier);
    const bool montre = m_vue == Vue::dossier && m_dossier == dossier;
    // On failure the previous list stays in place, and the failure is spoken only to a user still
    // in front of a folder that had nothing to show.
    if (!liste) {
        mettreAJourEtat();
        if (montre && !listeMontree)
            annoncer(traduire("La liste des radios n’a pas pu être téléchargée. Vérifiez votre connexion à Internet, "
                              "puis rouvrez la Radio."));
        return;
    }
    m_miseAJourFaite.insert(dossier);
    // Read before the insert below, because stationChoisie looks into m_listes. The id finds the
    // station again when the new list has it on another row.
    std::optional<QString> idChoisi;
    if (montre)
        if (const auto station = stationChoisie())
            idChoisi = station->id;
    m_listes.insert(dossier, *liste);
    if (!montre)
        return;
    int ligne = 0;
    if (idChoisi)
        for (int i = 0; i < liste->size(); ++i)
            if (liste->at(i).id == *idChoisi) {
                ligne = i;
                break;
            }
    selectionner(ligne);
    if (!listeMontree && !liste->isEmpty())
        annoncerVue(texteNombre(dossier, liste->size()) + QStringLiteral(". ") +
                    PhraseVue::ligne(m_table, ligneChoisie()));
}

void Radio::demanderRecherche() {
    // One search at a time: a second would race with the first for the same results.
    if (m_rechercheEnCours) {
        annoncer(traduire("Recherche en cours, veuillez patienter."));
        return;
    }
    const ResultatPage reponse = Dialogues::courant().alerteAvecChamp(
        traduire("Chercher une radio"), traduire("Tapez le nom de la radio, ou une partie du nom, puis Entrée."),
        ChampPage{traduire("Nom de la radio"), m_termeRecherche, false}, false,
        {traduire("Chercher"), traduire("Annuler")}, 1);
    rendreFocus();
    if (reponse.choix != 0)
        return;
    const QString terme = reponse.valeurs.value(0).trimmed();
    if (terme.isEmpty())
        return;
    // Set only once a search really starts: the returns above would otherwise leave it on and
    // block later searches.
    m_rechercheEnCours = true;
    m_etat->setText(traduire("Recherche de « %@ »…", {terme}));
    annoncer(traduire("Recherche en cours."));
    const AnnuaireRadio annuaire = m_annuaire;
    QPointer<Radio> moi(this);
    AnnuaireRadio::poolRequetes().start([annuaire, terme, moi] {
        QList<StationRadio> resultats = annuaire.chercher(terme);
        surFilPrincipal([moi, terme, resultats = std::move(resultats)] {
            if (moi)
                moi->finRecherche(resultats, terme);
        });
    });
}

void Radio::finRecherche(const QList<StationRadio>& resultats, const QString& terme) {
    Q_ASSERT(QThread::currentThread() == thread());
    m_rechercheEnCours = false;
    // Finding nothing keeps the earlier term, results and view; rewriting the status removes the
    // "Recherche de…" text.
    if (resultats.isEmpty()) {
        mettreAJourEtat();
        annoncer(traduire("Aucune radio trouvée pour « %@ ».", {terme}));
        return;
    }
    m_termeRecherche = terme;
    m_resultatsRecherche = resultats;
    m_vue = Vue::recherche;
    rendreFocus();
    selectionner(0);
    annoncer((resultats.size() == 1 ? traduire("1 radio trouvée")
                                    : traduire("%@ radios trouvées", {QString::number(resultats.size())})) +
             QStringLiteral(". ") + ligneChoisie());
}

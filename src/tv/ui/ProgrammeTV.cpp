/*
 * Runs the TV guide window from the channel choice to the spoken listings. chargerProgramme takes
 * the cached file or downloads one, lireProgramme parses it on a worker thread, and installerGuide
 * puts the result into m_affichage, from which afficherProgramme fills the title, the instruction
 * and the rows. One table serves both views: the channel list, and the day of the channel held in
 * m_affichage.chaineOuverte. m_chargement is true during a download, while m_lecture numbers the
 * readings so that a late result can be recognised and dropped.
 */
#include "tv/ui/ProgrammeTV.h"

#include "app/Alertes.h"
#include "app/FilPrincipal.h"
#include "app/Traduction.h"
#include "app/widgets/KeyTableView.h"
#include "app/widgets/LigneEtat.h"
#include "app/widgets/MiseEnPage.h"
#include "app/widgets/PhraseVue.h"
#include "platform/Annonceur.h"
#include "platform/Dialogues.h"
#include "platform/Horloge.h"
#include "tv/ArchiveTV.h"
#include "tv/LectureGuide.h"
#include "tv/SaisieJour.h"
#include "tv/TraducteurTV.h"
#include "tv/ui/ChampJourTV.h"
#include "tv/ui/ModeleLignesTV.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

// The TV window: closing it only hides it, the controller keeps the guide, the channel and the day.
class FenetreTV : public QWidget {
public:
    // Called after the window is hidden. It may be empty, and calling an empty std::function
    // throws, so closeEvent tests it first.
    std::function<void()> surFermer;

protected:
    void closeEvent(QCloseEvent* evenement) override {
        evenement->ignore();
        hide();
        if (surFermer)
            surFermer();
    }
};

namespace {
// A status said only when its work takes longer than this.
constexpr int kDelaiStatutMs = 800;
} // namespace

std::unique_ptr<ContratProgrammeTV> creerProgrammeTV() {
    return std::make_unique<ProgrammeTV>();
}

ProgrammeTV::ProgrammeTV(SourceTV source) : m_archive(new ArchiveTV(std::move(source), this)) {
    // m_affichage asks for its translations through this function. A text without a translation
    // comes back unchanged, so rows can be built before, during and after a translation by the
    // same code.
    m_affichage.traduction = [](const QString& texte) { return TraducteurTV::partage().traduction(texte); };
    construireFenetre();
}

// Defined here and not in the header, because unique_ptr needs the complete FenetreTV to delete it
// and the header only declares that class.
ProgrammeTV::~ProgrammeTV() = default;

// Builds the widgets once and wires their keys to the controller. The raw widget pointers belong
// to the window through Qt's parent links, so they are valid only as long as m_fenetre is.
void ProgrammeTV::construireFenetre() {
    m_fenetre = std::make_unique<FenetreTV>();
    m_fenetre->setWindowTitle(traduire("Programme TV"));
    m_fenetre->resize(720, 560);
    m_fenetre->setMinimumSize(480, 380);
    // The callbacks stored in the widgets capture this guarded pointer, which reads null once the
    // controller is destroyed; a late call then does nothing.
    const QPointer<ProgrammeTV> moi(this);
    m_fenetre->surFermer = relaisFermeture(this);

    auto* pile = colonneOutil(m_fenetre.get(), 8);

    m_titre = new QLabel(traduire("Programme TV"), m_fenetre.get());
    mettreEnTitre(m_titre);

    m_consigne = new LigneEtat(m_fenetre.get());
    m_consigne->setWordWrap(true);
    m_consigne->setForegroundRole(QPalette::PlaceholderText);

    m_champJour = new ChampJourTV(m_fenetre.get());
    m_champJour->setPlaceholderText(traduire("Jour : tapez par exemple mercredi, demain ou le 28, puis Entrée"));
    m_champJour->setAccessibleName(traduire("Jour du programme"));

    m_table = new KeyTableView(m_fenetre.get());
    // setModel does not take ownership, so the table is also made the model's parent and deletes
    // it.
    m_modele = new ModeleLignesTV(m_table);
    m_table->setModel(m_modele);
    m_table->definirHauteurLigne(26);
    m_table->setAccessibleName(traduire("Programme TV"));

    pile->addWidget(m_titre);
    pile->addWidget(m_consigne);
    pile->addWidget(m_champJour);
    pile->addWidget(m_table, 1);

    m_champJour->surEntree = [moi] {
        if (moi)
            moi->validerJour();
    };
    m_champJour->surQuitter = [moi] {
        if (moi)
            moi->quitterChampJour();
    };
    m_table->onActivate = [moi] {
        if (moi)
            moi->activer();
    };
    m_table->onCancel = [moi] {
        if (moi)
            moi->retourOuFermeture();
    };
    // Tab in the list leads to the day field, and the field's surQuitter leads back, so Tab goes
    // round between the two.
    m_table->onTab = [moi] {
        if (moi)
            moi->m_champJour->setFocus(Qt::TabFocusReason);
    };
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { activer(); });
    QWidget::setTabOrder(m_champJour, m_table);

    if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
        // The frame geometry is what gets centred, in the area left free by panels and docks. With
        // no screen the window stays where the system puts it.
        QRect cadre = m_fenetre->frameGeometry();
        cadre.moveCenter(ecran->availableGeometry().center());
        m_fenetre->move(cadre.topLeft());
    }
}

QWidget* ProgrammeTV::fenetre() const {
    return m_fenetre.get();
}

void ProgrammeTV::focaliserListe() {
    m_table->setFocus(Qt::OtherFocusReason);
}

// Shows the window before asking anything, then picks the cheapest way to fill it: the guide
// already in memory if it was read for the same channel choice, otherwise chargerProgramme, which
// tries the cache before the network.
void ProgrammeTV::afficher() {
    m_fenetre->show();
    m_fenetre->raise();
    m_fenetre->activateWindow();
    focaliserListe();
    if (!choixEnregistre()) {
        // Cancelling the question counts as choosing TNT and is recorded too, so that there is a
        // choice to load.
        enregistrerChoix(demanderChoixTV().value_or(ChoixTV::tnt()));
        focaliserListe();
    }
    const ChoixTV choix = choixEnregistre().value_or(ChoixTV::tnt());
    if (!m_affichage.guide.estVide() && m_affichage.choixAffiche == choix) {
        afficherProgramme();
        return;
    }
    chargerProgramme(false);
}

// Asks up to two questions and stores nothing itself. Cancelling either one gives nullopt, which
// afficher turns into TNT and mettreAJour into a cancelled update. The stored choice only decides
// which answer is preselected.
std::optional<ChoixTV> ProgrammeTV::demanderChoixTV() {
    const std::optional<ChoixTV> stocke = choixEnregistre();
    const bool operateur = stocke && !stocke->estTNT();
    const auto genre =
        Dialogues::courant().choisir(traduire("Programme TV : quelles chaînes voulez-vous ?"),
                                     {traduire("Chaînes de la TNT seulement (%@ chaînes)", {QStringLiteral("26")}),
                                      traduire("Chaînes de mon fournisseur internet")},
                                     operateur ? 1 : 0);
    if (!genre)
        return std::nullopt;
    if (*genre == 0)
        return ChoixTV::tnt();
    QStringList libelles;
    int preselection = 0;
    for (int i = 0; i < int(kOperateursTV.size()); ++i) {
        // The labels follow the order of kOperateursTV, so the answer's index is also the
        // operator's index in that array.
        libelles.append(libelle(kOperateursTV[i]));
        if (operateur && stocke->operateur() == kOperateursTV[i])
            preselection = i;
    }
    const auto choix =
        Dialogues::courant().choisir(traduire("Quel est votre fournisseur internet ?"), libelles, preselection);
    if (!choix || *choix < 0 || *choix >= int(kOperateursTV.size()))
        return std::nullopt;
    return ChoixTV::fournisseur(kOperateursTV[*choix]);
}

// Asks for the channels again, then forces a download even when today's file is in the cache. A
// running download is tested before the question, since chargerProgramme would ignore the new
// choice without a word.
void ProgrammeTV::mettreAJour() {
    if (m_chargement) {
        annoncer(traduire("Téléchargement déjà en cours. Veuillez patienter."));
        return;
    }
    const std::optional<ChoixTV> choix = demanderChoixTV();
    if (!choix) {
        focaliserListe();
        annoncer(traduire("Mise à jour annulée."));
        return;
    }
    enregistrerChoix(*choix);
    focaliserListe();
    chargerProgramme(true);
}

// Starts a loading, unless one is already running. Without `forcer`, the cache is enough for TNT
// when the file is there, but an operator also needs its cached channel list; if either is
// missing, everything is downloaded.
void ProgrammeTV::chargerProgramme(bool forcer) {
    if (m_chargement)
        return;
    const ChoixTV choix = choixEnregistre().value_or(ChoixTV::tnt());
    if (!forcer) {
        if (const auto chemin = ArchiveTV::programmeEnCache(choix)) {
            if (choix.estTNT()) {
                lireProgramme(*chemin, choix, {});
                return;
            }
            if (const auto liste = ArchiveTV::chainesEnCache(*choix.operateur())) {
                lireProgramme(*chemin, choix, *liste);
                return;
            }
        }
    }
    // A reading still under way belongs to an older request: its guide must not come in.
    ++m_lecture;
    // Set until the download succeeds or fails. The old guide is emptied at the same time, so its
    // rows cannot be opened under the download title, and validerJour answers that the programme
    // is not ready.
    m_chargement = true;
    m_affichage.guide = GuideTV();
    m_affichage.chaineOuverte.reset();
    rafraichirLignes();
    m_titre->setText(traduire("Téléchargement du programme TV…"));
    m_consigne->setText(choix.estTNT()
                            ? traduire("Cela peut prendre une minute.")
                            : traduire("Le programme des fournisseurs est plus gros : cela peut prendre quelques "
                                       "minutes."));
    m_table->setAccessibleName(m_titre->text());
    m_derniereAnnonce = 0;
    m_statut.commencer();
    m_statut.direPlusTard(
        traduire("Téléchargement du programme TV en cours : %@. %@", {choix.descriptionChaines(), m_consigne->text()}),
        kDelaiStatutMs);

    if (choix.estTNT()) {
        telecharger(choix, {});
        return;
    }
    const QPointer<ProgrammeTV> moi(this);
    const OperateurTV operateur = *choix.operateur();
    // An operator's channel list has to arrive first, because telecharger carries it along to
    // lireProgramme. Failure here ends the whole loading, so m_chargement is cleared on this path
    // too.
    m_archive->chargerChainesOperateur(operateur, [moi, choix, operateur](const std::optional<QSet<QString>>& liste) {
        if (!moi)
            return;
        if (!liste) {
            moi->m_chargement = false;
            moi->afficherErreur(
                traduire("La liste des chaînes de %@ n’a pas pu être récupérée.", {libelle(operateur)}));
            return;
        }
        moi->telecharger(choix, *liste);
    });
}

// Downloads the file and passes it on to lireProgramme with the same choice and list it was
// requested for, even if the stored choice has changed since.
void ProgrammeTV::telecharger(const ChoixTV& choix, const QSet<QString>& liste) {
    const QPointer<ProgrammeTV> moi(this);
    m_archive->telechargerProgramme(
        m_archive->source().adresseProgramme(choix), choix,
        [moi](int pourcent, bool megaoctets, qint64 mo) {
            if (moi)
                moi->annoncerTelechargement(pourcent, megaoctets, mo);
        },
        [moi, choix, liste](const std::optional<QString>& chemin, const ErreurVideo& erreur) {
            if (!moi)
                return;
            // Cleared before either outcome is handled; if it stayed set, chargerProgramme would
            // return at once and mettreAJour would keep answering that a download is under way.
            moi->m_chargement = false;
            if (!chemin) {
                moi->afficherErreur(erreur.description(), !erreur.horsConnexion);
                return;
            }
            moi->lireProgramme(*chemin, choix, liste);
        });
}

// Reads the guide file off the main thread, for a cached file as for a fresh one. The status is
// delayed by kDelaiStatutMs, so a reading that ends within 800 ms goes straight to its result
// without a waiting message.
void ProgrammeTV::lireProgramme(const QString& chemin, const ChoixTV& choix, const QSet<QString>& liste) {
    m_titre->setText(traduire("Lecture du programme TV…"));
    m_derniereAnnonce = 0;
    m_consigne->setText(traduire("Lecture du programme en cours : %@ %.", {QStringLiteral("0")}));
    m_statut.commencer();
    m_statut.direPlusTard(traduire("Lecture du programme TV en cours. Veuillez patienter."), kDelaiStatutMs);

    // Taking a new number makes earlier readings obsolete. If reading 4 is still running when
    // reading 5 starts, the progress and the guide of 4 no longer match m_lecture and are ignored.
    const int numero = ++m_lecture;
    const QPointer<ProgrammeTV> moi(this);
    // Progress comes from the reading thread and is handed to the main thread without waiting.
    auto progression = [moi, numero](int pourcent) {
        surFilPrincipal([moi, numero, pourcent] {
            if (moi && moi->m_lecture == numero)
                moi->annoncerLecture(pourcent);
        });
    };
    // The worker gets copies of the path, the choice and the list, and touches no member of the
    // controller. The continuation is tied to the application object, which brings the guide back
    // to the main thread.
    QtConcurrent::run([chemin, choix, liste, progression] {
        return lireGuide(chemin, choix, liste, progression);
    }).then(QCoreApplication::instance(), [moi, numero, choix](GuideTV guide) {
        // The controller may have gone meanwhile (preferences reset): then nothing happens.
        if (moi)
            moi->installerGuide(numero, choix, std::move(guide));
    });
}

// Accepts the guide of the latest reading only. The size test comes before the empty test, so an
// oversized guide gets its own message even if it holds no channel. A refused guide leaves
// m_affichage as it was.
void ProgrammeTV::installerGuide(int numero, const ChoixTV& choix, GuideTV guide) {
    if (numero != m_lecture)
        return;
    if (guide.tropGrand) {
        afficherErreur(traduire("Le programme TV reçu est trop volumineux."));
        return;
    }
    if (guide.estVide()) {
        afficherErreur(traduire("Le fichier du programme TV est illisible."));
        return;
    }
    m_statut.terminer();
    m_affichage.guide = std::move(guide);
    m_affichage.choixAffiche = choix;
    m_affichage.chaineOuverte.reset();
    afficherProgramme();
    // The count is read from m_affichage, because `guide` has been moved from by now.
    annoncer(traduire("Programme TV prêt : %@ chaînes, %@.",
                      {QString::number(m_affichage.guide.chaines.size()), choix.descriptionChaines()}));
}

// Common end of the three progress reports. The visible line changes at each call, but speech
// follows only when the step says so; the step's `derniere` is kept as the starting point for the
// next call.
void ProgrammeTV::annoncerEtape(const QString& texte, const EtapeProgression& etape) {
    m_consigne->setText(texte);
    m_derniereAnnonce = etape.derniere;
    if (etape.parler)
        m_statut.progression(texte);
}

// Without a known total size there is no percentage to give, so the megabytes received are shown
// and their own step rule decides when to speak.
void ProgrammeTV::annoncerTelechargement(int pourcent, bool tailleInconnue, qint64 megaoctets) {
    if (tailleInconnue)
        annoncerEtape(traduire("Chargement du programme en cours : %@ Mo téléchargés.", {QString::number(megaoctets)}),
                      etapeMegaoctets(m_derniereAnnonce, megaoctets));
    else
        annoncerEtape(traduire("Chargement du programme en cours : %@ %.", {QString::number(pourcent)}),
                      etapePourcent(m_derniereAnnonce, pourcent));
}

void ProgrammeTV::annoncerLecture(int pourcent) {
    annoncerEtape(traduire("Lecture du programme en cours : %@ %.", {QString::number(pourcent)}),
                  etapePourcent(m_derniereAnnonce, pourcent));
}

void ProgrammeTV::annoncerTraduction(int pourcent) {
    annoncerEtape(traduire("Traduction du programme en cours : %@ %.", {QString::number(pourcent)}),
                  etapePourcent(m_derniereAnnonce, pourcent));
}

void ProgrammeTV::afficherErreur(const QString& message, bool reseau) {
    m_statut.terminer();
    m_titre->setText(traduire("Programme TV indisponible"));
    m_consigne->setText(
        reseau ? traduire("%@ Vérifiez votre connexion Internet, puis Commande U pour réessayer.", {message})
               : traduire("%@ Commande U pour réessayer.", {message}));
    m_table->setAccessibleName(m_titre->text());
    annoncer(m_consigne->text());
}

void ProgrammeTV::rafraichirLignes() {
    m_modele->definir(m_affichage.lignes(), m_affichage.textesRecherche());
}

// Redraws title, instruction and rows from m_affichage, selects the first row and returns the
// number of rows. Callers that want another row selected must do it afterwards, as
// retourOuFermeture does.
int ProgrammeTV::afficherProgramme() {
    m_titre->setText(m_affichage.titre());
    m_consigne->setText(m_affichage.consigne());
    m_table->setAccessibleName(m_titre->text());
    rafraichirLignes();
    if (m_affichage.listeDesChaines() && TraducteurTV::partage().actif()) {
        const QPointer<ProgrammeTV> moi(this);
        // The callback may run inside this call when nothing is left to translate. It refreshes
        // the rows without coming back through afficherProgramme, so it does not ask for another
        // translation.
        TraducteurTV::partage().traduireTextes(m_affichage.titresDeLaSoiree(), true, {}, [moi] {
            if (moi)
                moi->rafraichirApresTraduction();
        });
    }
    const int lignes = m_modele->rowCount();
    if (lignes > 0)
        m_table->selectionnerLigne(0);
    return lignes;
}

void ProgrammeTV::rafraichirApresTraduction() {
    if (!m_affichage.listeDesChaines())
        return;
    // Resetting the model clears the view's selection, so the row is noted before the refresh and
    // selected again after it; the user keeps their place when the translated titles come in.
    const int selection = m_table->ligneSelectionnee();
    rafraichirLignes();
    if (selection >= 0 && selection < m_modele->rowCount())
        m_table->selectionnerLigne(selection);
}

// In the channel list, opens the selected channel's day; in a day, opens the selected programme's
// summary. When translation is active the day appears at once with the texts available, and
// annoncerJournee redraws and speaks it when the translation ends.
void ProgrammeTV::activer() {
    if (!m_affichage.listeDesChaines()) {
        ouvrirResume();
        return;
    }
    const int ligne = m_table->ligneSelectionnee();
    if (ligne < 0 || ligne >= m_affichage.guide.chaines.size())
        return;
    m_affichage.chaineOuverte = ligne;
    TraducteurTV& traducteur = TraducteurTV::partage();
    if (!traducteur.actif()) {
        annoncerJournee(ligne);
        return;
    }
    afficherProgramme();
    // Forgets the last step spoken during loading, which would otherwise be the starting point for
    // the translation's percentages.
    m_derniereAnnonce = -1;
    m_statut.commencer();
    annoncer(traduire("Traduction du programme en cours."));
    const QPointer<ProgrammeTV> moi(this);
    traducteur.traduireTextes(
        m_affichage.textesDeLaJournee(), true,
        [moi, ligne](int pourcent) {
            // Only while that channel's day is still the one shown.
            if (moi && moi->m_affichage.chaineOuverte == ligne && !moi->m_affichage.listeDesChaines())
                moi->annoncerTraduction(pourcent);
        },
        [moi, ligne] {
            if (moi)
                moi->annoncerJournee(ligne);
        });
}

void ProgrammeTV::annoncerJournee(int chaine) {
    // The user may have gone back or opened another channel during the translation; the late
    // result must then neither redraw nor speak.
    if (m_affichage.chaineOuverte != chaine || m_affichage.listeDesChaines())
        return;
    m_statut.terminer();
    // Drawn again even if the day is already on screen, so that the rows pick up the new
    // translations.
    const int lignes = afficherProgramme();
    QString texte = m_titre->text() + QStringLiteral(". ") + m_consigne->text();
    if (lignes > 0)
        texte += QLatin1Char(' ') + PhraseVue::ligne(m_table, m_modele->lignes().first());
    annoncerVue(texte);
}

// Shows the selected programme's summary, translating it first if needed. In that case the method
// returns after starting the translation, and its callback calls it again to open the text.
void ProgrammeTV::ouvrirResume() {
    const ChaineTV* chaine = m_affichage.chaineAffichee();
    const int ligne = m_table->ligneSelectionnee();
    if (!chaine || ligne < 0)
        return;
    const auto journee = m_affichage.emissionsDuJour(chaine->identifiant);
    if (ligne >= journee.size())
        return;
    // A copy, since the translation callback may run after the guide that owns the programme has
    // been replaced.
    const EmissionTV emission = *journee.at(ligne);
    TraducteurTV& traducteur = TraducteurTV::partage();
    if (traducteur.actif() && emission.resumeComplet && !traducteur.estTraduit(*emission.resumeComplet)) {
        annoncer(traduire("Traduction du résumé en cours."));
        const QPointer<ProgrammeTV> moi(this);
        const QString identifiant = chaine->identifiant;
        traducteur.traduireTextes(
            {emission.titre, *emission.resumeComplet}, true, {}, [moi, ligne, identifiant, emission] {
                if (!moi)
                    return;
                const ChaineTV* ouverte = moi->m_affichage.chaineAffichee();
                // The text opens only if the same channel and row are still selected; someone who
                // has moved on is not interrupted by a dialog.
                if (!ouverte || ouverte->identifiant != identifiant || moi->m_table->ligneSelectionnee() != ligne)
                    return;
                // Never asked for again, even when it could not be translated.
                TraducteurTV::partage().garderTexteFrancais(*emission.resumeComplet);
                moi->ouvrirResume();
            });
        return;
    }
    const QString texte = emission.resumeComplet ? traducteur.traduction(*emission.resumeComplet)
                                                 : traduire("Aucun résumé pour ce programme.");
    Dialogues::courant().lireTexte(traducteur.traduction(emission.titre) + QStringLiteral(", ") +
                                       m_affichage.plageHoraire(emission),
                                   texte, traduire("Fermer (Échap)"));
    focaliserListe();
    m_table->selectionnerLigne(ligne);
}

void ProgrammeTV::retourOuFermeture() {
    if (!m_affichage.listeDesChaines()) {
        // activer stored the row as the channel's number, so the same number finds the row again.
        // It is read before the reset, and selected after afficherProgramme has put the selection
        // on row 0.
        const int chaine = *m_affichage.chaineOuverte;
        m_affichage.chaineOuverte.reset();
        afficherProgramme();
        m_table->selectionnerLigne(chaine);
        annoncer(traduire("Liste des chaînes."));
        return;
    }
    // hide() sends no close event, so surFermeture has to be called from here as well.
    m_fenetre->hide();
    if (surFermeture)
        surFermeture();
}

void ProgrammeTV::jourSuivant() {
    // `jour` counts days from today, which is 0, and the day keys keep it between 0 and
    // dernierJour(). An open channel stays open when the day changes.
    if (m_affichage.jour < m_affichage.dernierJour()) {
        ++m_affichage.jour;
        afficherProgramme();
        annoncer(m_titre->text());
        return;
    }
    annoncer(traduire("Le programme ne va pas plus loin."));
}

void ProgrammeTV::jourPrecedent() {
    if (m_affichage.jour <= 0) {
        annoncer(traduire("C’est déjà aujourd’hui."));
        return;
    }
    --m_affichage.jour;
    afficherProgramme();
    annoncer(m_titre->text());
}

void ProgrammeTV::revenirAujourdhui() {
    m_affichage.jour = 0;
    afficherProgramme();
    annoncer(m_titre->text());
}

// Turns the typed text into a day offset and shows that day. Empty text just goes back to the
// list. On a refusal the field keeps the focus and the text stays, selected where it was the day
// that was wrong, so that typing replaces it.
void ProgrammeTV::validerJour() {
    const QString texte = m_champJour->text().trimmed();
    if (texte.isEmpty()) {
        quitterChampJour();
        return;
    }
    if (m_chargement || m_affichage.guide.estVide()) {
        annoncer(traduire("Le programme n’est pas encore prêt. Veuillez patienter."));
        return;
    }
    const std::optional<int> decalage = SaisieJour::decalageJour(texte, Horloge::courante().maintenant().toLocalTime());
    if (!decalage) {
        annoncer(traduire("Jour non reconnu : %@. Tapez par exemple : mercredi, demain, ou le 28.", {texte}));
        m_champJour->selectAll();
        return;
    }
    const int dernier = m_affichage.dernierJour();
    // If the guide's last day is 6, for example, an offset of 6 is shown and 7 is refused with the
    // name of the last day available.
    if (*decalage > dernier) {
        annoncer(traduire("Le programme de %@ n’est pas encore disponible. Il va jusqu’à %@. Tapez un autre jour.",
                          {m_affichage.libelleJourTV(*decalage, true), m_affichage.libelleJourTV(dernier, true)}));
        m_champJour->selectAll();
        return;
    }
    m_affichage.jour = *decalage;
    m_champJour->clear();
    focaliserListe();
    const int lignes = afficherProgramme();
    QString annonce = m_titre->text() + QLatin1Char('.');
    if (lignes > 0)
        annonce += QLatin1Char(' ') + PhraseVue::ligne(m_table, m_modele->lignes().first());
    annoncerVue(annonce);
}

void ProgrammeTV::quitterChampJour() {
    m_champJour->clear();
    focaliserListe();
    const int selection = m_table->ligneSelectionnee();
    // Falls back to the first row when nothing was selected; the test below leaves an empty list
    // alone.
    const int ligne = selection >= 0 ? selection : 0;
    if (ligne < m_modele->rowCount())
        m_table->selectionnerLigne(ligne);
}

void ProgrammeTV::afficherOptions() {
    const ChoixTV choix = choixEnregistre().value_or(ChoixTV::tnt());
    const auto reponse = Dialogues::courant().choisir(
        traduire("Options du programme TV"),
        {traduire("Choisir les chaînes : TNT ou fournisseur internet (actuellement : %@)",
                  {choix.descriptionChaines()}),
         traduire("Taper un jour (Tabulation)"), traduire("Jour suivant"), traduire("Jour précédent"),
         traduire("Revenir à aujourd’hui"), traduire("Mettre à jour le programme (Commande U)")},
        0);
    // Focus returns to the list before the answer is carried out, so that the choice of typing a
    // day can still move it to the field.
    focaliserListe();
    if (!reponse)
        return;
    // The numbers are positions in the list of labels above and must change with it. Choosing the
    // channels and updating are the same action, since mettreAJour begins with the channel
    // question.
    switch (*reponse) {
    case 0:
    case 5:
        mettreAJour();
        break;
    case 1:
        m_champJour->setFocus(Qt::OtherFocusReason);
        break;
    case 2:
        jourSuivant();
        break;
    case 3:
        jourPrecedent();
        break;
    case 4:
        revenirAujourdhui();
        break;
    default:
        break;
    }
}

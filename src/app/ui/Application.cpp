#include "app/ui/Application.h"

#include "app/Alertes.h"
#include "app/AvisDossiers.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "app/ui/Accueil.h"
#include "app/ui/BarreMenus.h"
#include "app/ui/EcranDemarrage.h"
#include "app/widgets/PageInterne.h"
#include "platform/Dossiers.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {
// The update check waits this long after home is first shown.
constexpr int kDelaiMiseAJourMs = 2000;
// Dialogs still open while quitting are closed again at this pace, for at most this long.
constexpr int kPasQuitterMs = 10;
constexpr int kEssaisQuitterMax = 300;

bool ecranDemarrageSaute() {
    return qEnvironmentVariable("CORVELUNE_SANS_ECRAN_DEMARRAGE") == QLatin1String("1");
}

// Settings kept on a disk that cannot shut other accounts out (a USB drive, a partition shared
// with Windows, a network share), and older settings left unread: said once home is up, each as
// an event so that it waits for home's sentence and no later status replaces it; on the error
// output too, for a launch from a terminal.
void dire(const QString& avis) {
    if (avis.isEmpty())
        return;
    std::fprintf(stderr, "%s\n", qPrintable(avis));
    annoncerEvenement(avis);
}
} // namespace

Application::Application(bool contactsActif, QObject* parent) : QObject(parent), m_contactsActif(contactsActif) {
    terminer = [] { QCoreApplication::exit(0); };
    QPointer<Application> moi(this);
    definirQuitter([moi] {
        if (moi)
            moi->quitter();
        else
            QCoreApplication::quit();
    });
    // Quits that do not come through us (session end) still stop the players once.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { executerEtapesQuitter(); });
}

Application::~Application() {
    definirQuitter([] { QCoreApplication::quit(); });
    if (PageInterne::fenetreHote && m_accueil && PageInterne::fenetreHote == m_accueil->fenetre())
        PageInterne::fenetreHote = nullptr;
}

// ---------------------------------------------------------------- launch

void Application::lancer() {
    chargerTraductionsSiAutreLangue();
    if (etapeQuiPeutDemander(&choisirLangueInitiale))
        return; // a new instance in the chosen language takes over
    if (ecranDemarrageSaute() || !afficherEcranDemarrage) {
        finirLancement();
        return;
    }
    QPointer<Application> moi(this);
    afficherEcranDemarrage(EcranDemarrage::kDureeParDefaut, [moi] {
        if (moi)
            moi->finirLancement();
    });
}

void Application::finirLancement() {
    if (m_quitterDemande)
        return;
    construireMenus();
    if (demarrerPleinEcran)
        demarrerPleinEcran();
    if (accesReveilRadio)
        if (ContratReveilRadio* reveil = accesReveilRadio(true))
            reveil->planifier();
    if (chargerConfiguration && !etapeQuiPeutDemander(chargerConfiguration)) {
        quitter();
        return;
    }
    if (creerSitesProposes)
        creerSitesProposes();
    QPointer<Application> moi(this);
    accueil()->surChoix = [moi](int index) {
        if (moi)
            moi->choisirOutil(index);
    };
    apresLancement();
}

void Application::apresLancement() {
    PageInterne::fenetreHote = accueil()->fenetre();
    accueil()->afficher();
    signalerPremiereFenetre();
    dire(AvisDossiers::sansProtection(Dossiers::dossiersSansProtection()));
    if (anciensRefuses)
        for (const Dossiers::Mefiance& refus : anciensRefuses())
            dire(AvisDossiers::ancienRefuse(refus));
    QTimer::singleShot(kDelaiMiseAJourMs, this, [this] {
        if (m_quitterDemande)
            return; // no check (and no dialog it might show) while the program goes down
        if (ContratMiseAJour* maj = miseAJour())
            maj->rechercherEnSilence();
    });
    if (rafraichirSitesProposes)
        rafraichirSitesProposes();
}

bool Application::etapeQuiPeutDemander(const std::function<bool()>& etape) {
    // A question runs its own event loop, where this timer fires once the question is shown and
    // announced; a step that asks nothing returns before any loop turns, and the timer goes.
    QTimer question;
    question.setSingleShot(true);
    connect(&question, &QTimer::timeout, this, &Application::signalerPremiereFenetre);
    question.start(0);
    return etape();
}

void Application::signalerPremiereFenetre() {
    if (auto signaler = std::exchange(surPremiereFenetre, nullptr))
        signaler();
}

Accueil* Application::accueil() {
    if (!m_accueil) {
        m_accueil = std::make_unique<Accueil>(m_contactsActif);
        QPointer<Application> moi(this);
        m_accueil->surQuitter = [moi] {
            if (moi)
                moi->quitter();
        };
    }
    return m_accueil.get();
}

ContratMiseAJour* Application::miseAJour() {
    if (!m_miseAJour && fabriqueMiseAJour)
        m_miseAJour = fabriqueMiseAJour();
    return m_miseAJour.get();
}

void Application::construireMenus() {
    if (m_menus)
        return;
    m_menus = std::make_unique<BarreMenus>(*this);
    m_menus->installerPartout();
}

// ---------------------------------------------------------------- quit

void Application::quitter() {
    if (m_quitterDemande)
        return;
    m_quitterDemande = true;
    m_essaisQuitter = 0;
    finirQuitter();
}

void Application::finirQuitter() {
    // A dialog's loop is running under us: close it and come back once it has returned, so the
    // steps run on the main loop, exactly once, and nothing runs after them.
    const bool dialogue = QApplication::activeModalWidget() != nullptr ||
                          QThread::currentThread()->loopLevel() > m_niveauBouclePrincipale;
    if (dialogue && m_essaisQuitter < kEssaisQuitterMax) {
        ++m_essaisQuitter;
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* boite = qobject_cast<QDialog*>(modal))
                boite->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal) {
                modal->hide();
                if (QApplication::activeModalWidget() == modal)
                    break;
            }
        }
        // A form page in the home window waits in its own loop, with no modal widget.
        PageInterne::terminerPageEnCours();
        QTimer::singleShot(kPasQuitterMs, this, [this] { finirQuitter(); });
        return;
    }
    // Asked before the main loop started (a refused unlock): finish once it runs.
    if (QThread::currentThread()->loopLevel() < m_niveauBouclePrincipale && m_essaisQuitter < kEssaisQuitterMax) {
        ++m_essaisQuitter;
        QTimer::singleShot(0, this, [this] { finirQuitter(); });
        return;
    }
    executerEtapesQuitter();
    if (terminer)
        terminer();
}

void Application::executerEtapesQuitter() {
    if (m_etapesQuitterFaites)
        return;
    m_etapesQuitterFaites = true;
    if (telechargeur)
        telechargeur->arreter();
    if (ContratLecteurRadio* lecteur = lecteurRadio(false))
        lecteur->arreterLecture();
    if (ContratLecteurPodcast* lecteur = lecteurPodcast(false)) {
        lecteur->memoriserPosition();
        lecteur->libererLecteur();
    }
}

// ---------------------------------------------------------------- tools

bool Application::visible(const ControleurOutil* controleur) const {
    return controleur && controleur->fenetre() && controleur->fenetre()->isVisible();
}

bool Application::devant(const ControleurOutil* controleur) const {
    if (!controleur || !controleur->fenetre())
        return false;
    QWidget* fenetre = controleur->fenetre()->window();
    return fenetre->isVisible() && QApplication::activeWindow() == fenetre;
}

void Application::masquerFenetresSauf(const ControleurOutil* garde) {
    const ControleurOutil* tous[] = {chat.get(),         podcasts.get(),    lecteurDocuments.get(),
                                     carnet.get(),       navigateur.get(),  calculatrice.get(),
                                     telechargeur.get(), programmeTV.get(), radio.get()};
    for (const ControleurOutil* controleur : tous)
        if (controleur && controleur != garde && controleur->fenetre())
            controleur->fenetre()->hide();
}

template <class T>
void Application::ouvrirOutil(std::unique_ptr<T>& champ, const Fabrique<T>& fabrique, bool masquerSaFenetre) {
    if (!champ && !fabrique)
        return; // this tool is not part of the program yet
    accueil()->masquer();
    masquerFenetresSauf(masquerSaFenetre ? nullptr : champ.get());
    if (!champ)
        champ = fabrique();
    if (!champ) {
        accueil()->afficher();
        return;
    }
    QPointer<Application> moi(this);
    champ->surFermeture = [moi] {
        if (moi)
            moi->accueil()->afficher();
    };
    champ->afficher();
}

void Application::choisirOutil(int index) {
    switch (index) {
    case 0:
        ouvrirNavigateur();
        break;
    case 1:
        ouvrirCalculatrice();
        break;
    case 2:
        ouvrirTelechargeur();
        break;
    case 3:
        ouvrirProgrammeTV();
        break;
    case 4:
        ouvrirRadio();
        break;
    case 5:
        ouvrirPodcasts();
        break;
    case 6:
        ouvrirLecteurDocuments();
        break;
    case 7:
        ouvrirContacts();
        break;
    case 8:
        ouvrirChat();
        break;
    case 9:
        ouvrirGuide();
        break;
    case 10:
        if (optionsGenerales)
            optionsGenerales();
        break;
    default:
        showAbout();
        break;
    }
}

void Application::ouvrirNavigateur() {
    ouvrirOutil(navigateur, fabriqueNavigateur);
}
void Application::ouvrirCalculatrice() {
    ouvrirOutil(calculatrice, fabriqueCalculatrice);
}
void Application::ouvrirTelechargeur() {
    ouvrirOutil(telechargeur, fabriqueTelechargeur);
}
void Application::ouvrirProgrammeTV() {
    ouvrirOutil(programmeTV, fabriqueProgrammeTV);
}
void Application::ouvrirRadio() {
    ouvrirOutil(radio, fabriqueRadio);
}
void Application::ouvrirPodcasts() {
    ouvrirOutil(podcasts, fabriquePodcasts);
}
void Application::ouvrirLecteurDocuments() {
    ouvrirOutil(lecteurDocuments, fabriqueLecteurDocuments);
}

void Application::ouvrirContacts() {
    if (m_contactsActif)
        ouvrirOutil(carnet, fabriqueContacts);
}

// The chat hides its own window too before showing it again.
void Application::ouvrirChat() {
    ouvrirOutil(chat, fabriqueChat, true);
}

void Application::ouvrirGuide() {
    if (!afficherGuide)
        return;
    // The manual opens above whatever is shown; home takes the focus back only when it was
    // the window in use.
    const bool accueilVisible = m_accueil && m_accueil->fenetre()->isVisible();
    const bool outilVisible = visible(navigateur.get()) || visible(calculatrice.get()) || visible(telechargeur.get()) ||
                              visible(programmeTV.get());
    const QPointer<QWidget> devant = QApplication::activeWindow();
    QPointer<Application> moi(this);
    afficherGuide();
    if (!moi || m_quitterDemande)
        return;
    if (accueilVisible && !outilVisible)
        accueil()->afficher();
    else if (devant && devant->isVisible())
        devant->activateWindow(); // the keyboard goes back where it was, whatever the window manager does
}

void Application::ouvrirAccueil() {
    // Only hides: no tool is told its window closed, playback and the chat go on.
    masquerFenetresSauf(nullptr);
    accueil()->afficher();
}

// ---------------------------------------------------------------- application menu

void Application::showOptions() {
    if (devant(calculatrice.get()))
        calculatrice->afficherOptions();
    else if (devant(telechargeur.get()))
        telechargeur->afficherOptions();
    else if (devant(programmeTV.get()))
        programmeTV->afficherOptions();
    else if (devant(radio.get()))
        radio->afficherOptions();
    else if (devant(podcasts.get()))
        podcasts->afficherOptions();
    else if (devant(lecteurDocuments.get()))
        lecteurDocuments->afficherOptions();
    else if (!devant(navigateur.get())) {
        if (optionsGenerales)
            optionsGenerales();
    } else
        navigateur->afficherOptions();
}

void Application::showAbout() {
    if (afficherAPropos)
        afficherAPropos();
}

void Application::rechercherMisesAJour() {
    if (ContratMiseAJour* maj = miseAJour())
        maj->rechercher(false);
}

void Application::masquerApplication() {
    for (QWidget* fenetre : QApplication::topLevelWidgets())
        if (fenetre->isVisible() && fenetre->windowType() == Qt::Window)
            fenetre->showMinimized();
}

// ---------------------------------------------------------------- radio and podcasts

ContratLecteurRadio* Application::lecteurRadio(bool creer) const {
    return accesLecteurRadio ? accesLecteurRadio(creer) : nullptr;
}

ContratLecteurPodcast* Application::lecteurPodcast(bool creer) const {
    return accesLecteurPodcast ? accesLecteurPodcast(creer) : nullptr;
}

bool Application::episodeCharge() const {
    const ContratLecteurPodcast* lecteur = lecteurPodcast(false);
    return lecteur && lecteur->episodeCharge();
}

void Application::radioArreter() {
    // A ringing alarm is what the user wants silenced first.
    if (accesReveilRadio)
        if (ContratReveilRadio* reveil = accesReveilRadio(false); reveil && reveil->arreterSonnerie())
            return;
    if (episodeCharge())
        lecteurPodcast(true)->arreterPodcast();
    else if (ContratLecteurRadio* lecteur = lecteurRadio(true))
        lecteur->arreter();
}

void Application::radioPause() {
    if (episodeCharge())
        lecteurPodcast(true)->pauseOuReprise();
    else if (ContratLecteurRadio* lecteur = lecteurRadio(true))
        lecteur->basculerPause();
}

void Application::radioPlusFort() {
    // The shared volume goes through the episode player, which applies it to itself too; until
    // the podcasts exist, the station player changes it.
    if (ContratLecteurPodcast* lecteur = lecteurPodcast(true))
        lecteur->ajusterVolume(0.1f);
    else if (ContratLecteurRadio* radio = lecteurRadio(true))
        radio->changerVolume(0.1f);
}

void Application::radioMoinsFort() {
    // The shared volume goes through the episode player, which applies it to itself too; until
    // the podcasts exist, the station player changes it.
    if (ContratLecteurPodcast* lecteur = lecteurPodcast(true))
        lecteur->ajusterVolume(-0.1f);
    else if (ContratLecteurRadio* radio = lecteurRadio(true))
        radio->changerVolume(-0.1f);
}

void Application::radioFavori() {
    if (devant(podcasts.get())) {
        podcasts->basculerSuivi();
        return;
    }
    const ContratLecteurRadio* lecteur = lecteurRadio(false);
    const std::optional<QString> station = lecteur ? lecteur->stationEnCours() : std::nullopt;
    if (radio && (visible(radio.get()) || station)) {
        radio->basculerFavoriChoisi();
        return;
    }
    ContratFavorisRadio* favoris = accesFavorisRadio ? accesFavorisRadio() : nullptr;
    if (station && favoris) {
        const std::optional<bool> ajoutee = favoris->basculerFavoriEnCours();
        if (!ajoutee)
            return; // the reason was said
        annoncerStatut(*ajoutee ? traduire("%@ ajoutée aux favoris.", {*station})
                                : traduire("%@ retirée des favoris.", {*station}));
        return;
    }
    annoncerStatut(traduire("Choisissez d’abord une radio dans une liste de la Radio."));
}

void Application::miseEnVeille() {
    if (ContratMiseEnVeille* veille = accesMiseEnVeille ? accesMiseEnVeille() : nullptr)
        veille->menuVeille();
}

void Application::reglerReveil() {
    if (ContratReveilRadio* reveil = accesReveilRadio ? accesReveilRadio(true) : nullptr)
        reveil->menuReveil();
}

void Application::podcastAvancer() {
    if (episodeCharge())
        lecteurPodcast(true)->deplacerLecture(30);
}

void Application::podcastReculer() {
    if (episodeCharge())
        lecteurPodcast(true)->deplacerLecture(-15);
}

void Application::podcastOuEnEst() {
    if (ContratLecteurPodcast* lecteur = lecteurPodcast(true))
        annoncerStatut(lecteur->ouEnEst());
}

void Application::podcastVitesse() {
    // The speed list works without the podcasts window: the controller is made but not shown.
    if (!podcasts && fabriquePodcasts)
        podcasts = fabriquePodcasts();
    if (podcasts)
        podcasts->menuVitesse();
}

// ---------------------------------------------------------------- calculator and TV guide

void Application::calcChangerMode() {
    if (calculatrice)
        calculatrice->changerMode();
}
void Application::calcChangerAngle() {
    if (calculatrice)
        calculatrice->changerAngle();
}
void Application::calcCopier() {
    if (calculatrice)
        calculatrice->copierResultat();
}
void Application::calcFonctions() {
    if (calculatrice)
        calculatrice->afficherSignes();
}
void Application::calcEnregistres() {
    if (calculatrice)
        calculatrice->ouvrirCalculsEnregistres();
}
void Application::calcVider() {
    if (calculatrice)
        calculatrice->vider();
}
void Application::calcDossier() {
    if (calculatrice)
        calculatrice->ouvrirDossier();
}
void Application::teleJourSuivant() {
    if (programmeTV)
        programmeTV->jourSuivant();
}
void Application::teleJourPrecedent() {
    if (programmeTV)
        programmeTV->jourPrecedent();
}
void Application::teleMettreAJour() {
    if (programmeTV)
        programmeTV->mettreAJour();
}

void Application::annoncerStatut(const QString& texte) {
    if (ecrireStatut)
        ecrireStatut(texte);
    annoncer(texte);
}

// ---------------------------------------------------------------- menu rules

bool Application::actionPermise(const QString& action) const {
    static const QStringList kSiteChoisi{QStringLiteral("openSelectedSite"), QStringLiteral("editSelectedSite"),
                                         QStringLiteral("deleteSelectedSite")};
    static const QStringList kSites{QStringLiteral("addSite"), QStringLiteral("addSiteByVoice"),
                                    QStringLiteral("searchSites"), QStringLiteral("importBookmarks"),
                                    QStringLiteral("basculerListe")};
    static const QStringList kTele{QStringLiteral("teleJourSuivant"), QStringLiteral("teleJourPrecedent"),
                                   QStringLiteral("teleMettreAJour")};
    static const QStringList kCalc{QStringLiteral("calcChangerMode"), QStringLiteral("calcChangerAngle"),
                                   QStringLiteral("calcCopier"),      QStringLiteral("calcFonctions"),
                                   QStringLiteral("calcEnregistres"), QStringLiteral("calcVider"),
                                   QStringLiteral("calcDossier")};
    // What acts where the user already is, showing no other window: all that stays while a modal
    // window (the manual, a dialog, a checklist) holds the keyboard, so that only it is heard.
    static const QStringList kSurPlace{QStringLiteral("terminate"),      QStringLiteral("hide"),
                                       QStringLiteral("undo"),           QStringLiteral("cut"),
                                       QStringLiteral("copy"),           QStringLiteral("paste"),
                                       QStringLiteral("selectAll"),      QStringLiteral("performMiniaturize"),
                                       QStringLiteral("performZoom"),    QStringLiteral("basculerPleinEcran"),
                                       QStringLiteral("radioArreter"),   QStringLiteral("radioPause"),
                                       QStringLiteral("radioPlusFort"),  QStringLiteral("radioMoinsFort"),
                                       QStringLiteral("podcastAvancer"), QStringLiteral("podcastReculer")};
    if (action.isEmpty())
        return true;
    if (QApplication::activeModalWidget() && !kSurPlace.contains(action))
        return false;
    if (kSiteChoisi.contains(action))
        return devant(navigateur.get()) && navigateur->siteSelectionne();
    if (action == QLatin1String("clearSearch"))
        return devant(navigateur.get()) && navigateur->filtreActif();
    if (kSites.contains(action))
        return devant(navigateur.get());
    if (kTele.contains(action))
        return devant(programmeTV.get());
    if (action == QLatin1String("podcastAvancer") || action == QLatin1String("podcastReculer"))
        return episodeCharge();
    if (kCalc.contains(action))
        return devant(calculatrice.get());
    return true;
}

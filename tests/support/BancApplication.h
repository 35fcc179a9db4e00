#pragma once

// An Application wired to stand-in tools and services, for the shell's window tests: every
// factory counts what it made, every stand-in writes into `journal`, and quitting is counted
// instead of ending the test process.

#include "app/ui/Application.h"
#include "support/OutilsFactices.h"
#include "support/ServicesFactices.h"

#include <QHash>

class BancApplication {
public:
    explicit BancApplication(bool contactsActif = outilContactsActif) : app(contactsActif) {
        app.definirNiveauBouclePrincipale(0);
        app.terminer = [this] {
            ++terminaisons;
            journal << QStringLiteral("terminer");
        };
        // The last argument is the key under which `creations` counts the tool, and `fenetre`
        // takes the same word. Contacts go by "carnet", unlike their factory's name.
        brancher(app.fabriqueNavigateur, navigateur, "navigateur");
        brancher(app.fabriqueCalculatrice, calculatrice, "calculatrice");
        brancher(app.fabriqueTelechargeur, telechargeur, "telechargeur");
        brancher(app.fabriqueProgrammeTV, programmeTV, "programmeTV");
        brancher(app.fabriqueRadio, radio, "radio");
        brancher(app.fabriquePodcasts, podcasts, "podcasts");
        brancher(app.fabriqueLecteurDocuments, lecteurDocuments, "lecteurDocuments");
        brancher(app.fabriqueContacts, carnet, "carnet");
        brancher(app.fabriqueChat, chat, "chat");
        app.fabriqueMiseAJour = [this] {
            ++creations[QStringLiteral("miseAJour")];
            return std::make_unique<MiseAJourFactice>(journal);
        };
        // With `creer` false this only asks, and gives null until a player has been made. The
        // first call with true makes it, later calls return the same one, so the count stays at 1
        // however often the program asks.
        app.accesLecteurRadio = [this](bool creer) -> ContratLecteurRadio* {
            if (!lecteurRadio && creer) {
                ++creations[QStringLiteral("lecteurRadio")];
                lecteurRadio = std::make_unique<LecteurRadioFactice>(journal);
            }
            return lecteurRadio.get();
        };
        app.accesLecteurPodcast = [this](bool creer) -> ContratLecteurPodcast* {
            if (!lecteurPodcast && creer) {
                ++creations[QStringLiteral("lecteurPodcast")];
                lecteurPodcast = std::make_unique<LecteurPodcastFactice>(journal);
            }
            return lecteurPodcast.get();
        };
        // Made on demand like the players, but it leaves no entry in `creations`.
        app.accesReveilRadio = [this](bool creer) -> ContratReveilRadio* {
            if (!reveil && creer)
                reveil = std::make_unique<ReveilFactice>(journal);
            return reveil.get();
        };
        // The standby and the favourites are members of the bench, so these two accessors never
        // return null and have nothing to create or count.
        app.accesMiseEnVeille = [this]() -> ContratMiseEnVeille* { return &veille; };
        app.accesFavorisRadio = [this]() -> ContratFavorisRadio* { return &favoris; };
        app.optionsGenerales = [this] { journal << QStringLiteral("optionsGenerales"); };
        app.afficherAPropos = [this] { journal << QStringLiteral("aPropos"); };
        app.afficherGuide = [this] { journal << QStringLiteral("guide"); };
        app.reinitialiserPreferences = [this] { journal << QStringLiteral("reinitialiserPreferences"); };
        app.basculerPleinEcran = [this] { journal << QStringLiteral("pleinEcran"); };
    }

    // Launch as the program does, the start-up screen skipped.
    void lancer() {
        // The variable belongs to the whole process and is not unset here, so it still holds for
        // later tests of the same program.
        qputenv("CORVELUNE_SANS_ECRAN_DEMARRAGE", "1");
        app.lancer();
    }

    // The window of a stand-in tool by its name ("calculatrice"), null before it was made.
    QWidget* fenetre(const QString& outil) const {
        // Built again at each call because it copies the pointers: a table kept from an earlier
        // call would still hold null for a tool made since. An unknown name also gives null, so a
        // misspelt one looks like a tool not yet made.
        const QHash<QString, const ControleurOutil*> outils{{QStringLiteral("navigateur"), navigateur},
                                                            {QStringLiteral("calculatrice"), calculatrice},
                                                            {QStringLiteral("telechargeur"), telechargeur},
                                                            {QStringLiteral("programmeTV"), programmeTV},
                                                            {QStringLiteral("radio"), radio},
                                                            {QStringLiteral("podcasts"), podcasts},
                                                            {QStringLiteral("lecteurDocuments"), lecteurDocuments},
                                                            {QStringLiteral("carnet"), carnet},
                                                            {QStringLiteral("chat"), chat}};
        const ControleurOutil* controleur = outils.value(outil);
        return controleur ? controleur->fenetre() : nullptr;
    }

    // Loaded players, as a station or an episode would leave them.
    LecteurRadioFactice& lecteurRadioCree() {
        // Goes through the accessor the program uses, so a player made here is counted too, and
        // the program then finds this very one.
        app.accesLecteurRadio(true);
        return *lecteurRadio;
    }
    LecteurPodcastFactice& lecteurPodcastCree() {
        app.accesLecteurPodcast(true);
        return *lecteurPodcast;
    }
    ReveilFactice& reveilCree() {
        app.accesReveilRadio(true);
        return *reveil;
    }

    QStringList journal;
    QHash<QString, int> creations;
    int terminaisons = 0;

    // Each pointer is null until its factory runs, then shows the last controller made. Nothing
    // resets it when the owner destroys that controller, so use it only while the tool lives.
    CalculatriceFactice* calculatrice = nullptr;
    NavigateurFactice* navigateur = nullptr;
    TelechargeurFactice* telechargeur = nullptr;
    ProgrammeTVFactice* programmeTV = nullptr;
    RadioFactice* radio = nullptr;
    PodcastsFactice* podcasts = nullptr;
    LecteurDocumentsFactice* lecteurDocuments = nullptr;
    ContactsFactice* carnet = nullptr;
    ChatFactice* chat = nullptr;

    std::unique_ptr<LecteurRadioFactice> lecteurRadio;
    std::unique_ptr<LecteurPodcastFactice> lecteurPodcast;
    std::unique_ptr<ReveilFactice> reveil;
    VeilleFactice veille{journal};
    // The lambda looks at `lecteurRadio` when it is called, not now: it gives no station until a
    // player exists, then that player's current one.
    FavorisFactice favoris{journal, [this] { return lecteurRadio ? lecteurRadio->station : std::optional<QString>(); }};

    // Declared last: destroyed first, while the stand-ins it points at still exist.
    Application app;

private:
    template <class Contrat, class Factice>
    void brancher(Application::Fabrique<Contrat>& fabrique, Factice*& pointeur, const char* nom) {
        // `pointeur` is captured by reference and so names the member itself, which outlives this
        // call. Two runs of the factory give a count of 2 and a pointer to the second controller.
        fabrique = [this, &pointeur, nom] {
            ++creations[QLatin1String(nom)];
            auto controleur = std::make_unique<Factice>(journal);
            // Taken before the return, which hands ownership to the caller.
            pointeur = controleur.get();
            return controleur;
        };
    }
};

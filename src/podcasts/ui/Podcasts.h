#pragma once

#include "app/contrats/ContratPodcasts.h"
#include "podcasts/AnnuairePodcasts.h"
#include "podcasts/FluxPodcasts.h"
#include "podcasts/PodcastTrouve.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unicode/uversion.h>

class FenetreOutil;
class LecteurPodcast;
class QLabel;
class TablePodcasts;

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

// The podcasts window: a status line (what the episode player does, then the view's keys) over
// one list showing in turn the menu, the followed podcasts, the themes, search or theme results
// and one podcast's episodes. Searches and feeds are fetched on the request pool; each answer
// comes back to the main thread, is dropped once the controller is gone, and a theme's or a
// podcast's answer also once the user has left it. Closing only hides the window: the episode
// plays on.
class Podcasts : public QObject, public ContratPodcasts {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Podcasts)

public:
    enum class Vue { menu, abonnements, thematiques, resultats, episodes };

    explicit Podcasts(LecteurPodcast& lecteur, AnnuairePodcasts annuaire = AnnuairePodcasts::parDefaut(),
                      FluxPodcasts::Telechargement telechargement = FluxPodcasts::telecharger);
    ~Podcasts() override;

    // What the shell calls.
    void afficher() override { ouvrir(); }
    QWidget* fenetre() const override;
    void afficherOptions() override { optionsPodcasts(); }
    void basculerSuivi() override;
    void menuVitesse() override;
    void viderListes() override;

    void ouvrir();
    void activer();
    void revenir();
    void recharger(int ligneVoulue);
    void consigneVue();
    void afficherThematiques();
    void optionsPodcasts();
    void retirerAbonnement();
    void afficherResume();
    void reprendreEcoute();

    // Fetching (background) and showing results.
    void rechercher();
    void ouvrirThematique(int theme);
    void ouvrirPodcast(const PodcastTrouve& podcast, Vue depuis);
    void afficherResultats(const QList<PodcastTrouve>& liste, const QString& titre, Vue depuis);
    // The fetches' answers, on the main thread: nothing means no usable answer. A theme's or a
    // podcast's answer is dropped when the user has left it; a search's is always shown.
    void rechercheTerminee(const std::optional<QList<PodcastTrouve>>& liste, const QString& mots);
    void thematiqueChargee(const std::optional<QList<PodcastTrouve>>& liste, int theme);
    void episodesCharges(const std::optional<QList<EpisodePodcast>>& liste, const PodcastTrouve& podcast);

    QStringList lignes() const;
    QStringList lignesMenu() const;
    QString ligneEpisode(const EpisodePodcast& episode) const;
    QString ligneSelectionnee() const;

    Vue vue() const { return m_vue; }
    TablePodcasts* table() const { return m_table; }
    QLabel* etat() const { return m_etat; }
    bool chargement() const { return m_chargement; }

private:
    // What the episode rows read of the memory, once per reload.
    struct Marques;

    void construireFenetre();
    // A call of that method that does nothing once the controller is gone.
    std::function<void()> appelGarde(void (Podcasts::*methode)());
    Marques marquesCourantes() const;
    void rendreFocus();
    int ligneChoisie() const;
    QString phraseSuivi() const;
    QString ligneEpisode(const EpisodePodcast& episode, const Marques& marques) const;
    void marquerEpisode(const EpisodePodcast& episode, bool etaitTermine);

    LecteurPodcast& m_lecteur;
    AnnuairePodcasts m_annuaire;
    FluxPodcasts::Telechargement m_telechargement;

    std::unique_ptr<FenetreOutil> m_fenetre;
    QLabel* m_etat = nullptr;
    TablePodcasts* m_table = nullptr;
    Vue m_vue = Vue::menu;
    Vue m_vueAvantEpisodes = Vue::abonnements;
    QList<PodcastTrouve> m_resultats;
    Vue m_vueAvantResultats = Vue::menu;
    QString m_titreResultats;
    int m_themeOuvert = 0;
    QHash<int, QList<PodcastTrouve>> m_themesCharges;
    std::optional<PodcastTrouve> m_podcastOuvert;
    QList<EpisodePodcast> m_episodes;
    bool m_chargement = false;
    std::unique_ptr<icu::DateFormat> m_formatDate;
};

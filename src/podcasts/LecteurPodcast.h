#pragma once

#include "app/contrats/ContratLecteurPodcast.h"
#include "platform/LecteurFlux.h"
#include "podcasts/PodcastTrouve.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LecteurRadio;

// The one episode player of the program, kept until quit: plays one podcast episode at a time
// from its address, resumes it a little before where the user left it, saves the listening
// position every 10 seconds of playback and when playback stops, marks an episode finished when
// it ends or is stopped in its last 30 seconds, and speaks every change of state. It shares the
// station player's volume ("radio.volume") and never plays with it: starting an episode stops
// the station. Main thread.
class LecteurPodcast : public QObject, public ContratLecteurPodcast {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LecteurPodcast)

public:
    explicit LecteurPodcast(LecteurRadio& radio, QObject* parent = nullptr);
    ~LecteurPodcast() override;

    // Called after each change of state that the user sees (the podcasts window refreshes).
    std::function<void()> surChangement;

    // Saves and releases the episode already loaded, stops the station, then plays this one and
    // says so ("Lecture : …", with where it resumes). An address that is not http or https
    // plays nothing and says that the episode cannot be played.
    void lireEpisode(const EpisodePodcast& episode, const PodcastTrouve& podcast);
    // Pauses or resumes the loaded episode and says so; "Aucun podcast en cours." without one.
    void pauseOuReprise() override;
    // Saves the position, releases the player and says so.
    void arreterPodcast() override;
    // Seeks by that many seconds (positive forward), kept between 0 and 1 second before the end,
    // and says the step asked for. Saves nothing.
    void deplacerLecture(double secondes) override;
    // Changes the volume shared with the radio (spoken by the station player), then applies it
    // to the episode being played.
    void ajusterVolume(float pas) override;
    // Stores the playback speed ("podcast.vitesse") and applies it to the loaded episode. Silent.
    void changerVitesse(float vitesse);
    // The stored playback speed (1.0 unless a finite number above 0 is stored).
    static float vitesse();
    // Stores the position of the loaded episode, or marks it finished in its last 30 seconds.
    // Nothing while the resume seek is still to come.
    void memoriserPosition() override;
    // Lets go of the episode without saving or saying anything; `podcast()` stays.
    void libererLecteur() override;
    // "Titre : 1 minute 30 secondes sur 1 heure 2 minutes, en pause.", or
    // "Aucun podcast en cours." (translated); the caller speaks it.
    QString ouEnEst() const override;
    // "Aucun podcast en cours", "En pause : Titre" or "En écoute : Titre" (translated).
    QString statutLecture() const;
    // Seconds played of the loaded episode; 0 without one.
    double position() const;
    // The length of the loaded episode: the stream's own when known, else the feed's; nothing
    // without an episode.
    std::optional<double> dureeConnue() const;

    // The loaded episode: present exactly while an episode is loaded (playing or paused).
    const std::optional<EpisodePodcast>& enCours() const { return m_enCours; }
    bool enPause() const { return m_enPause; }
    // The podcast of the episode started last (kept after the episode stops).
    const std::optional<PodcastTrouve>& podcast() const { return m_podcast; }

    bool episodeCharge() const override { return m_enCours.has_value(); }
    void signalerChangement() override;

    // The stream engine, once an episode was started (tests drive it).
    LecteurFlux* flux() const { return m_flux.get(); }

private:
    void preparerFlux();
    void surPret();
    void surTemps(double secondes);
    void surFin(LecteurFlux::Fin raison);
    void echec();
    void changement();

    LecteurRadio& m_radio;
    std::unique_ptr<LecteurFlux> m_flux;
    // Where to seek once the stream is loaded; set only between the start and that seek.
    std::optional<double> m_repriseEnAttente;
    std::optional<EpisodePodcast> m_enCours;
    std::optional<PodcastTrouve> m_podcast;
    bool m_enPause = false;
    // The last playback time the engine reported for this episode, its 10-second step, and the
    // stream's own length once known: both still count after the stream is gone.
    double m_dernierTemps = 0;
    qint64 m_palier = 0;
    std::optional<double> m_dureeFlux;
};

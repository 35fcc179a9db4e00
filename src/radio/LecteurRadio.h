#pragma once

#include "app/contrats/ContratLecteurPodcast.h"
#include "app/contrats/ContratLecteurRadio.h"
#include "radio/AnnuaireRadio.h"
#include "radio/StationRadio.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class LecteurFlux;

// The one station player of the program, kept until quit: plays one station at a time at the
// volume shared with the podcasts ("radio.volume"), pauses and resumes it, stops it with or
// without a word, reports a stream that cannot be played, and tells the directory of each
// listening. Starting a station first saves and releases a loaded podcast episode. Main thread.
class LecteurRadio : public QObject, public ContratLecteurRadio {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LecteurRadio)

public:
    explicit LecteurRadio(AnnuaireRadio annuaire = AnnuaireRadio::parDefaut(), QObject* parent = nullptr);
    ~LecteurRadio() override;

    // The episode player when it exists (nothing before the podcasts are used).
    std::function<ContratLecteurPodcast*()> lecteurPodcast;
    // Called after each change of state that the window shows.
    std::function<void()> surChangement;

    // Plays the station (says nothing). False, with nothing playing, when its address gives no
    // stream to open.
    bool lire(const StationRadio& station);
    void arreterLecture() override;
    void arreter() override;
    void basculerPause() override;
    void changerVolume(float pas) override;
    std::optional<QString> stationEnCours() const override;

    const std::optional<StationRadio>& enCours() const { return m_enCours; }
    bool enPause() const { return m_enPause; }
    // The player at 0 (true) or back at the stored volume (false); nothing without a station.
    void rendreMuet(bool muet);
    // "En écoute : X", "En pause : X" or "Aucune radio en cours" (translated).
    QString etatLecture() const;

    // What a station or an episode that cannot start says when the stream engine is absent.
    static QString phraseSansMoteur();

    static float volumeRadio();
    static void volumeRadio(float volume);

    // The stream engine, once a station was started (tests read its volume).
    LecteurFlux* flux() const { return m_flux.get(); }

private:
    void echec();

    AnnuaireRadio m_annuaire;
    std::unique_ptr<LecteurFlux> m_flux;
    std::optional<StationRadio> m_enCours;
    bool m_enPause = false;
};

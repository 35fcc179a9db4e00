#pragma once

#include <QString>

// The one shared episode player, as the shell's menu and quit path use it.
class ContratLecteurPodcast {
public:
    virtual ~ContratLecteurPodcast() = default;

    virtual bool episodeCharge() const = 0;
    // Stores the listening position of the loaded episode (or marks it finished near its end).
    virtual void memoriserPosition() = 0;
    // Releases the player without saving anything.
    virtual void libererLecteur() = 0;
    // Stores the position, releases the player and says so.
    virtual void arreterPodcast() = 0;
    virtual void pauseOuReprise() = 0;
    // Seeks by that many seconds (signed) and says how far.
    virtual void deplacerLecture(double secondes) = 0;
    // Changes the volume shared with the radio, then applies it to the episode player.
    virtual void ajusterVolume(float delta) = 0;
    // Calls the player's own change callback (its window refreshes): the station player and the
    // sleep timer stop an episode behind the episode player's back.
    virtual void signalerChangement() = 0;
    // The spoken position of the loaded episode, or "Aucun podcast en cours.".
    virtual QString ouEnEst() const = 0;
};

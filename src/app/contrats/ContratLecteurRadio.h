#pragma once

#include <QString>

#include <optional>

// The one shared station player, as the shell's menu and quit path use it.
class ContratLecteurRadio {
public:
    virtual ~ContratLecteurRadio() = default;

    // Name of the loaded station; nothing when no station is loaded.
    virtual std::optional<QString> stationEnCours() const = 0;
    // Stops without a word and releases the player (quit).
    virtual void arreterLecture() = 0;
    // Stops the loaded station and says so ("Aucune radio en cours." when none).
    virtual void arreter() = 0;
    virtual void basculerPause() = 0;
    // Shared radio and podcast volume: stored value + delta, rounded to a tenth, kept in 0..1, spoken.
    virtual void changerVolume(float delta) = 0;
};

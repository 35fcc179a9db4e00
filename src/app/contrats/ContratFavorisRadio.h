#pragma once

#include <optional>

// The stored favourite stations, as the shell's favourite command uses them.
class ContratFavorisRadio {
public:
    virtual ~ContratFavorisRadio() = default;

    // Adds the station loaded in the shared player to the favourites, or removes it; true when
    // it was added, nothing when the change could not be written (already said). Only called
    // while a station is loaded.
    virtual std::optional<bool> basculerFavoriEnCours() = 0;
};

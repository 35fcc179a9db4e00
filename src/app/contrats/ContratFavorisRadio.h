#pragma once

// The stored favourite stations, as the shell's favourite command uses them.
class ContratFavorisRadio {
public:
    virtual ~ContratFavorisRadio() = default;

    // Adds the station loaded in the shared player to the favourites, or removes it; true when
    // it was added. Only called while a station is loaded.
    virtual bool basculerFavoriEnCours() = 0;
};

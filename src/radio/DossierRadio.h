#pragma once

#include <QString>

#include <array>
#include <optional>

// The two folders of stations, in the order every walk over both uses.
enum class DossierRadio { france = 0, divers = 1 };

inline constexpr std::array<DossierRadio, 2> kTousLesDossiers = {DossierRadio::france, DossierRadio::divers};

// Nothing for any raw value but 0 and 1.
std::optional<DossierRadio> dossierDepuisValeur(int valeur);
// "Radios françaises", "Divers" (translated).
QString nom(DossierRadio dossier);
// "12 345 radios dans Divers" in the interface language's number style (translated).
QString texteNombre(DossierRadio dossier, qint64 nombre);
// The cache file's name ("radios-france.json").
QString nomFichier(DossierRadio dossier);

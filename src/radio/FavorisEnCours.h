#pragma once

#include "app/contrats/ContratFavorisRadio.h"
#include "radio/FavorisRadio.h"
#include "radio/LecteurRadio.h"

// The shell's favourite command on the playing station, when the radio window was never opened
// (a station started by the alarm, for instance).
class FavorisEnCours : public ContratFavorisRadio {
public:
    explicit FavorisEnCours(LecteurRadio& lecteur) : m_lecteur(lecteur) {}
    std::optional<bool> basculerFavoriEnCours() override {
        if (!m_lecteur.enCours())
            return false;
        return FavorisRadio::basculerFavori(*m_lecteur.enCours());
    }

private:
    LecteurRadio& m_lecteur;
};

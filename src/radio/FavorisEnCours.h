#pragma once

#include "app/contrats/ContratFavorisRadio.h"
#include "radio/FavorisRadio.h"
#include "radio/LecteurRadio.h"

// The shell's favourite command on the playing station, when the radio window was never opened
// (a station started by the alarm, for instance).
class FavorisEnCours : public ContratFavorisRadio {
public:
    explicit FavorisEnCours(LecteurRadio& lecteur) : m_lecteur(lecteur) {}
    bool basculerFavoriEnCours() override {
        return m_lecteur.enCours() && FavorisRadio::basculerFavori(*m_lecteur.enCours());
    }

private:
    LecteurRadio& m_lecteur;
};

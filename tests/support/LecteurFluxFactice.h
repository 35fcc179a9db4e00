#pragma once

#include "platform/LecteurFlux.h"

#include <QStringList>

// A stream engine that plays nothing: it records what it was asked ("charger <adresse>",
// "pause", "lecture", "arreter", "chercher <s>", "vitesse <v>") and lets the test move the
// loaded stream on as the real engine would: open it (`ouvrir`), play it to a time (`jouer`),
// end it (`terminer`) or make it fail (`echouer`). A seek moves the position at once.
class LecteurFluxFactice : public LecteurFlux {
public:
    static inline QStringList journal;
    static inline LecteurFluxFactice* dernier = nullptr;

    LecteurFluxFactice() { dernier = this; }
    ~LecteurFluxFactice() override {
        if (dernier == this)
            dernier = nullptr;
    }

    static void installer() {
        LecteurFlux::installerFabrique([] { return std::make_unique<LecteurFluxFactice>(); });
    }

    bool charger(const QUrl& adresse) override {
        if (!adresseLisible(adresse))
            return false;
        journal << QStringLiteral("charger ") + adresse.toString();
        charge = true;
        ouvert = false;
        m_position.reset();
        m_duree.reset();
        return true;
    }
    void mettreEnPause(bool pause) override {
        journal << (pause ? QStringLiteral("pause") : QStringLiteral("lecture"));
    }
    void arreter() override {
        journal << QStringLiteral("arreter");
        charge = false;
        ouvert = false;
        m_position.reset();
    }
    void reglerVolume(double v) override { m_volume = v; }
    double volume() const override { return m_volume; }
    void chercher(double secondes, bool relatif) override {
        journal << QStringLiteral("chercher %1%2").arg(relatif ? "+" : "").arg(secondes);
        if (ouvert)
            jouer(relatif ? m_position.value_or(0) + secondes : secondes);
    }
    std::optional<double> position() const override { return m_position; }
    std::optional<double> duree() const override { return m_duree; }
    void reglerVitesse(double v) override {
        journal << QStringLiteral("vitesse %1").arg(v);
        vitesse = v;
    }

    // The stream is open, with that length when it has one.
    void ouvrir(std::optional<double> duree = std::nullopt) {
        ouvert = true;
        m_duree = duree;
        m_position = 0;
        emit pret();
    }
    // Playback has reached that time.
    void jouer(double secondes) {
        m_position = secondes;
        emit temps(secondes);
    }
    // The stream ran out (the whole file, or a connection that dropped).
    void terminer() {
        charge = false;
        ouvert = false;
        m_position.reset();
        emit fin(Fin::finDuFlux);
    }
    void echouer() {
        charge = false;
        ouvert = false;
        m_position.reset();
        emit fin(Fin::erreur);
    }

    bool charge = false;
    bool ouvert = false;
    double vitesse = 1;

private:
    double m_volume = 1;
    std::optional<double> m_position;
    std::optional<double> m_duree;
};

/*
 * Takes the place of the playback engine in tests: once `installer` has set the factory, whatever
 * asks `LecteurFlux` for an engine gets this one, and the test reaches that instance through the
 * static `dernier`.
 */
#pragma once

#include "platform/LecteurFlux.h"

#include <QStringList>

// A stream engine that plays nothing: it records what it was asked and lets the test end the
// loaded stream as it wishes (`echouer`).
class LecteurFluxFactice : public LecteurFlux {
public:
    // Shared by all instances and not emptied here, so entries from an earlier engine stay until
    // the test clears them.
    static inline QStringList journal;
    static inline LecteurFluxFactice* dernier = nullptr;

    LecteurFluxFactice() { dernier = this; }
    ~LecteurFluxFactice() override {
        // An older engine may be destroyed after its replacement was built; the pointer to the
        // newer one must survive that.
        if (dernier == this)
            dernier = nullptr;
    }

    static void installer() {
        LecteurFlux::installerFabrique([] { return std::make_unique<LecteurFluxFactice>(); });
    }

    bool charger(const QUrl& adresse) override {
        // A refused address leaves no journal entry and does not change `charge`.
        if (!adresseLisible(adresse))
            return false;
        journal << QStringLiteral("charger ") + adresse.toString();
        charge = true;
        return true;
    }
    void mettreEnPause(bool pause) override {
        journal << (pause ? QStringLiteral("pause") : QStringLiteral("lecture"));
    }
    void arreter() override {
        journal << QStringLiteral("arreter");
        charge = false;
    }
    void reglerVolume(double v) override { m_volume = v; }
    double volume() const override { return m_volume; }
    void chercher(double, bool) override {}
    std::optional<double> position() const override { return std::nullopt; }
    std::optional<double> duree() const override { return std::nullopt; }
    void reglerVitesse(double) override {}

    void echouer() {
        // Cleared before the signal, so a directly connected slot that loads again leaves `charge`
        // true.
        charge = false;
        emit fin(Fin::erreur);
    }

    bool charge = false;

private:
    double m_volume = 1;
};

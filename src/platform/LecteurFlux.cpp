#include "platform/LecteurFlux.h"

#include "platform/ModuleMoteur.h"

namespace {
// Stands for the stream engine when its module cannot be opened: nothing plays, so each player
// says its own failure sentence.
class LecteurFluxAbsent : public LecteurFlux {
public:
    bool charger(const QUrl&) override { return false; }
    void mettreEnPause(bool) override {}
    void arreter() override {}
    void reglerVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    void chercher(double, bool) override {}
    std::optional<double> position() const override { return std::nullopt; }
    std::optional<double> duree() const override { return std::nullopt; }
    void reglerVitesse(double) override {}

private:
    double m_volume = 1;
};

std::function<std::unique_ptr<LecteurFlux>()>& fabrique() {
    static std::function<std::unique_ptr<LecteurFlux>()> f;
    return f;
}
} // namespace

bool LecteurFlux::adresseLisible(const QUrl& adresse) {
    const QString schema = adresse.scheme().toLower();
    return adresse.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https")) &&
           !adresse.host().isEmpty();
}

std::unique_ptr<LecteurFlux> LecteurFlux::creer() {
    if (fabrique())
        return fabrique()();
    // libmpv and the libraries it brings are loaded with the first player, not at launch.
    using Creation = LecteurFlux* (*)();
    if (const auto creation =
            reinterpret_cast<Creation>(ModuleMoteur::fonction("flux", "corvelune_creer_lecteur_flux")))
        if (LecteurFlux* lecteur = creation())
            return std::unique_ptr<LecteurFlux>(lecteur);
    return std::make_unique<LecteurFluxAbsent>();
}

bool LecteurFlux::moteurDisponible() {
    return fabrique() || ModuleMoteur::present("flux");
}

void LecteurFlux::installerFabrique(std::function<std::unique_ptr<LecteurFlux>()> f) {
    fabrique() = std::move(f);
}

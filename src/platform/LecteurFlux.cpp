#include "platform/LecteurFlux.h"

#include "platform/LecteurMpv.h"

namespace {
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
    return std::make_unique<LecteurMpv>();
}

void LecteurFlux::installerFabrique(std::function<std::unique_ptr<LecteurFlux>()> f) {
    fabrique() = std::move(f);
}

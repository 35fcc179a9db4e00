/*
 * Holds the engine the program translates with, built on first use. `installer` destroys the
 * previous one, so a reference from `courant` must not be kept across it.
 */
#include "platform/Traducteur.h"

#include "platform/TraducteurApertium.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
std::unique_ptr<Traducteur>& instance() {
    static std::unique_ptr<Traducteur> traducteur = std::make_unique<TraducteurApertium>();
    return traducteur;
}
} // namespace

Traducteur& Traducteur::courant() {
    return *instance();
}

void Traducteur::installer(std::unique_ptr<Traducteur> traducteur) {
    instance() = std::move(traducteur);
}

void TraducteurAbsent::traduire(const QStringList&, const QString&, Fin fin) {
    // Goes through the event loop, so that `fin` never runs inside `traduire`.
    QTimer::singleShot(0, QCoreApplication::instance(), [fin] { fin(std::nullopt); });
}

#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The stream engine of both players (radio stations, podcast episodes): one audio stream at a
// time from an http or https address. `pret` says the loaded stream is open (seeking works from
// then on), `temps` follows its playback time, `fin` reports how it ended; nothing that concerns
// a stream already replaced is ever reported. Main thread.
class LecteurFlux : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LecteurFlux)

public:
    enum class Fin { finDuFlux, erreur, arrete };
    Q_ENUM(Fin)

    explicit LecteurFlux(QObject* parent = nullptr) : QObject(parent) {}
    ~LecteurFlux() override = default;

    // Replaces the current stream and starts it; false (nothing loaded) unless the address is
    // http or https with a host.
    virtual bool charger(const QUrl& adresse) = 0;
    virtual void mettreEnPause(bool pause) = 0;
    // Drops the stream.
    virtual void arreter() = 0;
    // 0 to 1.
    virtual void reglerVolume(double volume) = 0;
    virtual double volume() const = 0;
    // Seconds from the start (absolute) or from the position (relative).
    virtual void chercher(double secondes, bool relatif) = 0;
    virtual std::optional<double> position() const = 0;
    virtual std::optional<double> duree() const = 0;
    // Playback speed, pitch kept.
    virtual void reglerVitesse(double vitesse) = 0;

    static bool adresseLisible(const QUrl& adresse);

    // Every player is made here; tests may install their own maker.
    static std::unique_ptr<LecteurFlux> creer();
    static void installerFabrique(std::function<std::unique_ptr<LecteurFlux>()> fabrique);
    // Whether a player made now could play at all: false when the stream engine's module is
    // absent, so that a failure is not blamed on the station or the connection.
    static bool moteurDisponible();

signals:
    void pret();
    // Seconds from the start, as playback goes on and after each seek.
    void temps(double secondes);
    void fin(LecteurFlux::Fin raison);
};

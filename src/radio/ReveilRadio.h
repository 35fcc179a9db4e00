#pragma once

#include "app/contrats/ContratReveilRadio.h"
#include "platform/Minuteries.h"
#include "radio/StationRadio.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <optional>

class LecteurRadio;
class MiseEnVeille;

// The stored alarm ("radio.reveil", a JSON data value).
struct ReglageReveil {
    int heure = 0;
    int minute = 0;
    StationRadio station;
    int repetition = 0; // 0 once, 1 every day, 2 Monday to Friday

    bool operator==(const ReglageReveil&) const = default;
    QByteArray versJson() const;
    // Nothing unless the four keys are there with the right types.
    static std::optional<ReglageReveil> depuisJson(const QByteArray& donnees);
};

// The radio alarm: at the set time of day (once, every day or Monday to Friday) plays its
// station, started muted ten seconds early so that the stream is ready, speaks the time, and
// chimes when no station plays 20 seconds later. While an alarm is armed the computer is kept
// from sleeping. Its timers run on `Minuteries` (they fire during dialogs too). Main thread.
class ReveilRadio : public ContratReveilRadio {
public:
    ReveilRadio(LecteurRadio& radio, MiseEnVeille& veille);
    ~ReveilRadio() override;

    QTimeZone fuseau = QTimeZone::systemTimeZone();

    static std::optional<ReglageReveil> reglage();
    // Stores (or, with nothing, removes) the alarm, then plans it.
    void ecrireReglage(const std::optional<ReglageReveil>& reglage);

    void planifier() override;
    std::optional<QDateTime> prochaineSonnerie(const QDateTime& reference) const;
    QString etatReveil() const;
    void menuReveil() override { menuReveil(std::nullopt); }
    void menuReveil(const std::optional<StationRadio>& choisie);
    void programmerReveil(const std::optional<StationRadio>& choisie);
    void preparerReveil();
    void sonner();
    void sonnerieSecours(int restants);
    bool arreterSonnerie() override;

    bool sonnerieActive() const { return m_sonnerieActive; }
    bool arme() const { return m_sonne.active(); }

private:
    LecteurRadio& m_radio;
    MiseEnVeille& m_veille;
    Minuterie m_prepa;
    Minuterie m_sonne;
    Minuterie m_verification;
    Minuterie m_secours;
    bool m_sonnerieActive = false;
};

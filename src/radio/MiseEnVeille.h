#pragma once

#include "app/contrats/ContratLecteurPodcast.h"
#include "app/contrats/ContratMiseEnVeille.h"
#include "platform/Minuteries.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

class LecteurRadio;

// The sleep timer: after a delay or at a typed time, stops the station and the loaded podcast
// episode and wishes good night; warns one minute before. Not stored: it ends with the program.
// Its timers run on `Minuteries`, so they fire on time even while a dialog is open.
class MiseEnVeille : public ContratMiseEnVeille {
public:
    explicit MiseEnVeille(LecteurRadio& radio);

    std::function<ContratLecteurPodcast*()> lecteurPodcast;
    // The wall clock's zone for a typed time.
    QTimeZone fuseau = QTimeZone::systemTimeZone();

    // Replaces any running timer; speaks `annonce`, or "Mise en veille dans …".
    void programmerVeille(const std::optional<QString>& annonce, double secondes);
    void annulerVeille();
    // "désactivée", or "dans" and the minutes left.
    QString tempsRestant() const;
    void menuVeille() override;
    void endormir();
    void avertirVeille();
    const std::optional<QDateTime>& fin() const { return m_fin; }

private:
    LecteurRadio& m_radio;
    Minuterie m_minuteur;
    Minuterie m_avertissement;
    std::optional<QDateTime> m_fin;
};

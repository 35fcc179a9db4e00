#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// A time of day typed freely ("7 h 30", "7:30", "22 h", "730") and spoken back.
struct HeureMinute {
    int heure = 0;
    int minute = 0;
    bool operator==(const HeureMinute&) const = default;
};

namespace HeureSaisie {
// The hour and minute of a typed text, or nothing when it cannot be a time of day.
std::optional<HeureMinute> analyserHeure(const QString& texte);
// Asks until a time is understood or the user cancels (the dialog service's field alert).
std::optional<HeureMinute> demanderHeure(const QString& titre, const QString& consigne);
// "7 h 30" in French (no-break spaces), the locale's 24-hour form otherwise ("07:30").
QString formaterHeure(int heure, int minute);
// The first instant strictly after `apres` whose wall-clock time in `fuseau` is heure:minute:00.
// A time skipped by a clock change gives the first instant after the gap; a time that occurs
// twice, its first occurrence. Nothing only for an invalid time.
std::optional<QDateTime> prochaineOccurrence(const QDateTime& apres, int heure, int minute, const QTimeZone& fuseau);
} // namespace HeureSaisie

#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QString>

#include <optional>

// A typed day ("demain", "vendredi", "le 15", in any of the five languages) as a number of days
// after the reference day, 0 to 7, or none.
namespace SaisieJour {
std::optional<int> decalageJour(const QString& texte, const QDateTime& reference,
                                const QCalendar& calendrier = QCalendar());
}

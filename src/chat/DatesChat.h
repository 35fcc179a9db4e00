#pragma once

#include <QDateTime>
#include <QString>

// Dates as the chat writes them, in the interface locale (ICU: Qt's long style adds the weekday).
// "Today" is the program's clock.

// Long date and short time: "5 mars 2024 à 11:20".
QString texteDateLongue(const QDateTime& date);
// A message row's date: the short time alone for today, else the short date and the time.
QString texteDateMessage(const QDateTime& date);
// The same against a given "now" (a list of rows reads the clock once).
QString texteDateMessage(const QDateTime& date, const QDateTime& maintenant);

// The local day number of an instant (days since 1970 in the local time zone).
qint64 jourLocal(const QDateTime& instant);

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One station as the radio keeps it: in the folder caches, the favourites and the alarm setting.
struct StationRadio {
    QString id;      // the directory's station identifier
    QString nom;     // the cleaned name, as spoken
    QString adresse; // the stream address
    QStringList themes;
    std::optional<QString> pays; // upper-case country code

    bool operator==(const StationRadio&) const = default;

    QJsonObject versJson() const;
    // Nothing unless "id", "nom", "adresse" are texts and "themes" a list of texts; "pays" may be
    // missing or null.
    static std::optional<StationRadio> depuisJson(const QJsonValue& valeur);
};

// A station with the click value that ranks it while lists are built (never stored).
struct StationClassee {
    StationRadio station;
    qint64 clics = 0;
};

// The compact JSON array of stations, as the caches and the favourites store it.
QByteArray stationsEnJson(const QList<StationRadio>& stations);
// The whole array or nothing: one record without a required key spoils it.
std::optional<QList<StationRadio>> stationsDepuisJson(const QByteArray& donnees);

// Element by element: the readable stations, and whether anything was unreadable (an element, or
// the value itself when it is not a JSON array; an empty value is not unreadable).
struct StationsLues {
    QList<StationRadio> stations;
    bool illisible = false;
};
StationsLues lireStationsTolerant(const QByteArray& donnees);

/*
 * Converts stations to and from JSON, one at a time or as lists. StationRadio::depuisJson is the
 * single judge of a valid record, and the two list readers differ in what they do with a refusal:
 * stationsDepuisJson gives up the whole list, while lireStationsTolerant drops the element and
 * sets a flag.
 */
#include "radio/StationRadio.h"

#include "radio/TableauJson.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject StationRadio::versJson() const {
    QJsonObject objet{{QStringLiteral("id"), id},
                      {QStringLiteral("nom"), nom},
                      {QStringLiteral("adresse"), adresse},
                      {QStringLiteral("themes"), QJsonArray::fromStringList(themes)}};
    // Left out when unset, which depuisJson reads back as no country.
    if (pays)
        objet.insert(QStringLiteral("pays"), *pays);
    return objet;
}

std::optional<StationRadio> StationRadio::depuisJson(const QJsonValue& valeur) {
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    const QJsonValue id = objet.value(QLatin1String("id"));
    const QJsonValue nom = objet.value(QLatin1String("nom"));
    const QJsonValue adresse = objet.value(QLatin1String("adresse"));
    const QJsonValue themes = objet.value(QLatin1String("themes"));
    const QJsonValue pays = objet.value(QLatin1String("pays"));
    // A missing key reads as undefined and fails these tests too. Empty texts and an empty theme
    // list pass.
    if (!id.isString() || !nom.isString() || !adresse.isString() || !themes.isArray())
        return std::nullopt;
    // A country of another type, such as a number, refuses the whole station instead of being
    // dropped.
    if (!pays.isUndefined() && !pays.isNull() && !pays.isString())
        return std::nullopt;
    StationRadio station;
    station.id = id.toString();
    station.nom = nom.toString();
    station.adresse = adresse.toString();
    for (const QJsonValue& theme : themes.toArray()) {
        if (!theme.isString())
            return std::nullopt;
        station.themes.append(theme.toString());
    }
    if (pays.isString())
        station.pays = pays.toString();
    return station;
}

QByteArray stationsEnJson(const QList<StationRadio>& stations) {
    return ecrireTableauJson(stations.size(), [&](qsizetype i) { return stations.at(i).versJson(); });
}

std::optional<QList<StationRadio>> stationsDepuisJson(const QByteArray& donnees) {
    // Two levels of absence: the outer one when the text is not a readable array, the inner one
    // for each element that depuisJson refused.
    auto lues = convertirTableauJson(donnees, StationRadio::depuisJson);
    if (!lues)
        return std::nullopt;
    QList<StationRadio> stations;
    stations.reserve(qsizetype(lues->size()));
    for (auto& station : *lues) {
        if (!station)
            return std::nullopt;
        stations.append(std::move(*station));
    }
    return stations;
}

StationsLues lireStationsTolerant(const QByteArray& donnees) {
    StationsLues lues;
    if (donnees.isEmpty())
        return lues;
    const QJsonDocument document = QJsonDocument::fromJson(donnees);
    // A syntax error gives a null document, so a truncated text yields no stations at all, not
    // those before the cut.
    if (!document.isArray()) {
        lues.illisible = true;
        return lues;
    }
    for (const QJsonValue& element : document.array()) {
        // Order is kept: of three elements whose second lacks "nom", the first and third are
        // returned with illisible set.
        if (auto station = StationRadio::depuisJson(element))
            lues.stations.append(std::move(*station));
        else
            lues.illisible = true;
    }
    return lues;
}

#pragma once

// One web site of the user's list or of the suggested sites.
//   Site site{"Le Monde", "https://www.lemonde.fr"};
//   QJsonObject objet = site.versJson();            // {"name": …, "url": …}
//   std::optional<Site> relu = Site::depuisJson(v);  // nothing when "url" is missing
// Two sites are the same site when their `url` texts are equal (see normaliserAdresse).

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

struct Site {
    QString name;
    QString url;

    QJsonObject versJson() const;
    // "url" must be a text; a missing or blank name becomes the url.
    static std::optional<Site> depuisJson(const QJsonValue& valeur);

    bool operator==(const Site&) const = default;
};

// The candidates that are not yet in `presents`, in their order, each site once (the first kept).
QList<Site> sitesNouveaux(const QList<Site>& presents, const QList<Site>& candidats);

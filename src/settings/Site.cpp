/*
 * Converts a site to and from JSON and filters out sites already held, using the url text alone as
 * identity.
 */
#include "settings/Site.h"

#include <QSet>

QJsonObject Site::versJson() const {
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("url"), url}};
}

std::optional<Site> Site::depuisJson(const QJsonValue& valeur) {
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    const QJsonValue url = objet.value(QStringLiteral("url"));
    if (!url.isString())
        return std::nullopt;
    Site site;
    site.url = url.toString();
    // toString() gives an empty text for a missing or non-text name, so both end up with the url
    // as name.
    site.name = objet.value(QStringLiteral("name")).toString().trimmed();
    if (site.name.isEmpty())
        site.name = site.url;
    return site;
}

QList<Site> sitesNouveaux(const QList<Site>& presents, const QList<Site>& candidats) {
    QSet<QString> vus;
    vus.reserve(presents.size() + candidats.size());
    for (const Site& site : presents)
        vus.insert(site.url);
    QList<Site> nouveaux;
    nouveaux.reserve(candidats.size());
    for (const Site& site : candidats) {
        if (vus.contains(site.url))
            continue;
        // Also catches repeats among the candidates: with a present, candidates b, a, b give just
        // b.
        vus.insert(site.url);
        nouveaux.append(site);
    }
    return nouveaux;
}

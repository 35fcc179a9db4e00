/*
 * Converts podcasts and episodes to JSON and back for storage. Writing an episode fails as a whole
 * when its date or length has no JSON form, and reading is just as strict: a missing text or a
 * field of the wrong type rejects the object. Dates travel as seconds from a fixed UTC instant, so
 * both directions must use the same origine().
 */
#include "podcasts/PodcastTrouve.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>

namespace {
// The reference instant of stored dates.
const QDateTime& origine() {
    // Fixed in UTC, so a stored date means the same instant whatever the computer's time zone.
    static const QDateTime instant(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return instant;
}

// Tells a missing or non-text field, which gives nothing, from an empty text, which is accepted.
std::optional<QString> texte(const QJsonObject& objet, const char* nom) {
    const QJsonValue valeur = objet.value(QLatin1String(nom));
    if (!valeur.isString())
        return std::nullopt;
    return valeur.toString();
}
} // namespace

QJsonObject PodcastTrouve::versJson() const {
    return QJsonObject{{"titre", titre}, {"auteur", auteur}, {"flux", flux}};
}

std::optional<PodcastTrouve> PodcastTrouve::depuisJson(const QJsonValue& valeur) {
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    const auto titre = texte(objet, "titre");
    const auto auteur = texte(objet, "auteur");
    const auto flux = texte(objet, "flux");
    if (!titre || !auteur || !flux)
        return std::nullopt;
    return PodcastTrouve{*titre, *auteur, *flux};
}

std::optional<QJsonObject> EpisodePodcast::versJson() const {
    QJsonObject objet{{"titre", titre}, {"adresse", adresse}, {"resume", resume}};
    if (date) {
        if (!date->isValid())
            return std::nullopt;
        // Milliseconds become the fraction: 2 January 2001 at 00:00:01.500 UTC is stored as
        // 86401.5. A date before the origin gives a negative number.
        objet.insert("date", double(origine().msecsTo(*date)) / 1000.0);
    }
    if (duree) {
        if (!std::isfinite(*duree))
            return std::nullopt;
        objet.insert("duree", *duree);
    }
    return objet;
}

// The date and the length may be absent, but once present they must be numbers: a null there
// rejects the whole episode.
std::optional<EpisodePodcast> EpisodePodcast::depuisJson(const QJsonValue& valeur) {
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    const auto titre = texte(objet, "titre");
    const auto adresse = texte(objet, "adresse");
    const auto resume = texte(objet, "resume");
    if (!titre || !adresse || !resume)
        return std::nullopt;
    EpisodePodcast episode{*titre, *adresse, std::nullopt, std::nullopt, *resume};
    if (objet.contains(QLatin1String("date"))) {
        const QJsonValue date = objet.value(QLatin1String("date"));
        // Beyond a few thousand years the instant cannot be kept: unreadable.
        if (!date.isDouble() || !std::isfinite(date.toDouble()) || std::abs(date.toDouble()) > 1e11)
            return std::nullopt;
        // Rounded rather than truncated, so a product that lands just under 1001 still gives 1001
        // milliseconds. The limit of 1e11 seconds above keeps it at 1e14 at most, well within a
        // qint64.
        episode.date = origine().addMSecs(qint64(std::llround(date.toDouble() * 1000.0)));
    }
    if (objet.contains(QLatin1String("duree"))) {
        const QJsonValue duree = objet.value(QLatin1String("duree"));
        if (!duree.isDouble())
            return std::nullopt;
        episode.duree = duree.toDouble();
    }
    return episode;
}

QByteArray podcastsEnJson(const QList<PodcastTrouve>& podcasts) {
    QJsonArray tableau;
    for (const PodcastTrouve& podcast : podcasts)
        tableau.append(podcast.versJson());
    return QJsonDocument(tableau).toJson(QJsonDocument::Compact);
}

// All or nothing: one unreadable entry rejects the whole list. Empty bytes are not an array and
// give nothing, while "[]" gives an empty list.
std::optional<QList<PodcastTrouve>> podcastsDepuisJson(const QByteArray& donnees) {
    const QJsonDocument document = QJsonDocument::fromJson(donnees);
    if (!document.isArray())
        return std::nullopt;
    QList<PodcastTrouve> podcasts;
    for (const QJsonValue& valeur : document.array()) {
        const auto podcast = PodcastTrouve::depuisJson(valeur);
        if (!podcast)
            return std::nullopt;
        podcasts.append(*podcast);
    }
    return podcasts;
}

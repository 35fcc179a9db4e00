#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One podcast: what the search finds and what the user follows. Its feed address is its identity.
struct PodcastTrouve {
    QString titre;
    QString auteur; // empty when the service named none
    QString flux;   // the RSS feed address

    bool operator==(const PodcastTrouve&) const = default;

    QJsonObject versJson() const;
    // Nothing unless "titre", "auteur" and "flux" are all texts.
    static std::optional<PodcastTrouve> depuisJson(const QJsonValue& valeur);
};

// One episode of a feed. Its media address is its identity for positions, finished marks and
// the player.
struct EpisodePodcast {
    QString titre;
    QString adresse;
    std::optional<QDateTime> date; // publication instant
    std::optional<double> duree;   // seconds, above 0 when present
    QString resume;

    bool operator==(const EpisodePodcast&) const = default;

    // "date" counts seconds since 1 January 2001 00:00:00 UTC; "date" and "duree" are left out
    // when absent. Nothing when "duree" is not a finite number (JSON cannot hold it).
    std::optional<QJsonObject> versJson() const;
    // Nothing unless "titre", "adresse", "resume" are texts and "date", "duree", when present,
    // numbers.
    static std::optional<EpisodePodcast> depuisJson(const QJsonValue& valeur);
};

// The compact JSON array of podcasts, and the whole array back or nothing.
QByteArray podcastsEnJson(const QList<PodcastTrouve>& podcasts);
std::optional<QList<PodcastTrouve>> podcastsDepuisJson(const QByteArray& donnees);

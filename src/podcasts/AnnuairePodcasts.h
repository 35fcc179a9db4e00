#pragma once

#include "podcasts/PodcastTrouve.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One theme of the podcasts window: its title, the words searched one after another and the
// service's genre its results should carry.
struct ThemePodcast {
    QString titre;
    QStringList mots;
    std::optional<QString> genre;
};

// The podcast search service (a JSON search API). A small value holding the service's base
// address, copied into each background task. Every search blocks its worker for at most 28 s
// per request and stops when the program quits; nothing means no usable answer, an empty list
// an answer without matches.
class AnnuairePodcasts {
public:
    static constexpr double kDelai = 25;

    // Base address of the service; "/search" is added.
    QUrl adresse;

    // The build's service.
    static AnnuairePodcasts parDefaut();

    std::optional<QByteArray> requeteRecherche(const QString& terme, int limite) const;
    // At most 50 podcasts for the words typed.
    std::optional<QList<PodcastTrouve>> rechercherPodcasts(const QString& terme) const;
    // At most 150 podcasts: each word's podcasts in the service's order, the first place kept.
    std::optional<QList<PodcastTrouve>> podcastsDuTheme(const ThemePodcast& theme) const;

    // The results with a title and a feed address, once per feed, of the genre when given;
    // nothing when the answer cannot be read.
    static std::optional<QList<PodcastTrouve>> podcastsDeLaReponse(const QByteArray& reponse,
                                                                   const std::optional<QString>& genre);
    // The 19 themes in the interface language of the first call.
    static const QList<ThemePodcast>& themesPodcasts();
};

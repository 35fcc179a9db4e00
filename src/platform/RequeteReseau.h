#pragma once

#include <QNetworkRequest>

class QNetworkReply;

// What the downloads of verified files share (the updater's notice and archive, the video tools):
// straight from the network, nothing kept in a cache, an idle time-out, a few redirects at most
// and never to a less safe address (plain http only on loopback, for tests).
namespace RequeteReseau {
inline constexpr int kRedirectionsMax = 5;

QNetworkRequest preparer(const QUrl& adresse, int delaiTransfertMs, int redirectionsMax = kRedirectionsMax);
// Allows each redirect of `reponse` that keeps to the rule; aborts it on any other.
void surveillerRedirections(QNetworkReply* reponse);
} // namespace RequeteReseau

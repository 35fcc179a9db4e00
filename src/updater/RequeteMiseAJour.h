#pragma once

#include <QNetworkRequest>

class QNetworkReply;

// What both of the updater's requests share: straight from the network, nothing kept in a
// cache, a few redirects at most and never to plain http (loopback aside, for tests).
namespace RequeteMiseAJour {
inline constexpr int kRedirectionsMax = 5;

QNetworkRequest preparer(const QUrl& adresse, int delaiTransfertMs);
// Allows each redirect of `reponse` that keeps to the rule; aborts it on any other.
void surveillerRedirections(QNetworkReply* reponse);
} // namespace RequeteMiseAJour

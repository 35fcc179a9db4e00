/*
 * Turns pasted text into one absolute, percent-encoded web address, or into nothing at the first
 * test it fails.
 */
#include "downloader/LienVideo.h"

#include <QUrl>

std::optional<QString> lienVideoValide(const QString& texte) {
    QString lien = texte.trimmed();
    if (lien.isEmpty())
        return std::nullopt;
    for (const QChar c : std::as_const(lien))
        if (c.isSpace())
            return std::nullopt;
    // Without a scheme QUrl would read a bare host as a relative path, leaving host() empty for
    // the test below.
    if (!lien.contains(QStringLiteral("://")))
        lien.prepend(QStringLiteral("https://"));
    const QUrl url(lien);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString schema = url.scheme().toLower();
    if (schema != QStringLiteral("http") && schema != QStringLiteral("https"))
        return std::nullopt;
    if (url.host().isEmpty() || !url.host().contains(QLatin1Char('.')))
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

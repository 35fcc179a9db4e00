// Any pasted text: the link check never crashes, and what it accepts is an http or https address
// with a dotted host that holds no white space and cannot be read as an option.
#include "downloader/LienVideo.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const std::optional<QString> lien = lienVideoValide(texte);
    if (!lien)
        return 0;
    const QUrl url(*lien);
    const bool schemaSur = url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https");
    if (!schemaSur || !url.host().contains(QLatin1Char('.')) || lien->startsWith(QLatin1Char('-')))
        __builtin_trap();
    for (const QChar c : *lien)
        if (c.isSpace())
            __builtin_trap();
    return 0;
}

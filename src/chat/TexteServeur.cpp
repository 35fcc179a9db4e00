#include "chat/TexteServeur.h"

namespace TexteServeur {

namespace {
// U+202A to U+202E (embeddings, overrides, their end) and U+2066 to U+2069 (isolates).
bool directionnel(char16_t u) {
    return (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}
} // namespace

QString nettoyer(const QString& texte, qsizetype longueurMax) {
    QString propre;
    propre.reserve(qMin(texte.size(), longueurMax + 1));
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        const char16_t u = c.unicode();
        const bool saut = u == u'\n' || u == u'\r' || u == u'\t' || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (!saut && (u < 0x20 || (u >= 0x7f && u < 0xa0)))
            continue;
        if (directionnel(u))
            continue;
        if (propre.size() >= longueurMax) {
            // Never leave half of a surrogate pair before the ellipsis.
            if (!propre.isEmpty() && propre.back().isHighSurrogate())
                propre.chop(1);
            propre += QChar(0x2026);
            return propre;
        }
        propre += c;
    }
    return propre;
}

std::optional<QString> identifiant(const QJsonValue& valeur) {
    if (!valeur.isString())
        return std::nullopt;
    QString texte = valeur.toString();
    if (texte.size() > kIdentifiant)
        return std::nullopt;
    return texte;
}

} // namespace TexteServeur

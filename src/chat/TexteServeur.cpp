#include "chat/TexteServeur.h"

#include <algorithm>

namespace TexteServeur {

namespace {
// U+202A to U+202E (embeddings, overrides, their end) and U+2066 to U+2069 (isolates).
bool directionnel(char16_t u) {
    return (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

// Control characters other than line breaks and tabs, and the directional controls.
inline bool retire(char16_t u) {
    if (u >= 0x20 && u < 0x7f) // printable ASCII, most of any text
        return false;
    const bool saut = u == u'\n' || u == u'\r' || u == u'\t' || u == 0x85 || u == 0x2028 || u == 0x2029;
    return (!saut && (u < 0x20 || (u >= 0x7f && u < 0xa0))) || directionnel(u);
}
} // namespace

QString nettoyer(const QString& texte, qsizetype longueurMax) {
    const char16_t* source = reinterpret_cast<const char16_t*>(texte.constData());
    const qsizetype taille = texte.size();
    // Most texts hold nothing to remove and fit: they are kept as they came, without a copy.
    qsizetype i = 0;
    for (const qsizetype borne = qMin(taille, longueurMax); i < borne && !retire(source[i]);)
        ++i;
    if (i == taille)
        return texte.isNull() ? QStringLiteral("") : texte; // an absent text comes back empty, not null
    // At most the cap and its ellipsis.
    QString propre(qMin(taille, longueurMax + 1), Qt::Uninitialized);
    char16_t* cible = reinterpret_cast<char16_t*>(propre.data());
    std::copy(source, source + i, cible);
    qsizetype gardes = i;
    for (; i < taille; ++i) {
        const char16_t u = source[i];
        if (retire(u))
            continue;
        if (gardes >= longueurMax) {
            // Never leave half of a surrogate pair before the ellipsis.
            if (gardes > 0 && QChar::isHighSurrogate(cible[gardes - 1]))
                --gardes;
            cible[gardes++] = 0x2026;
            break;
        }
        cible[gardes++] = u;
    }
    propre.truncate(gardes);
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

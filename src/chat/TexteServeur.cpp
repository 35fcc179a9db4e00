#include "chat/TexteServeur.h"

namespace TexteServeur {

QString nettoyer(const QString& texte, qsizetype longueurMax) {
    QString propre;
    propre.reserve(qMin(texte.size(), longueurMax + 1));
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        const char16_t u = c.unicode();
        const bool saut = u == u'\n' || u == u'\r' || u == u'\t' || u == 0x85 || u == 0x2028 || u == 0x2029;
        if (!saut && (u < 0x20 || (u >= 0x7f && u < 0xa0)))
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

} // namespace TexteServeur

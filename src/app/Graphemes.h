#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
class UnicodeString;
U_NAMESPACE_END

// Walks a text by user-perceived characters (grapheme clusters). Plain ASCII text never
// reaches ICU, so long typed or pasted lines stay cheap.
class Graphemes {
public:
    explicit Graphemes(QStringView texte);
    ~Graphemes();
    Graphemes(const Graphemes&) = delete;
    Graphemes& operator=(const Graphemes&) = delete;

    // End (exclusive) of the character that starts at `debut`. Inline for the common case: a pasted
    // line of a million characters asks this once per character.
    qsizetype fin(qsizetype debut) {
        // Below U+0300 every character but CR is a whole grapheme on its own (no mark, joiner,
        // prefix, jamo or flag there), so two of them in a row always break between.
        if (debut + 1 < m_texte.size()) {
            const char16_t c = m_texte[debut].unicode();
            if (c < 0x300 && c != u'\r' && m_texte[debut + 1].unicode() < 0x300)
                return debut + 1;
        }
        return finSelonRegles(debut);
    }
    // First code point of the character that starts at `debut`.
    char32_t premierPoint(qsizetype debut) const {
        const char16_t c = m_texte[debut].unicode();
        if (QChar::isHighSurrogate(c) && debut + 1 < m_texte.size() &&
            QChar::isLowSurrogate(m_texte[debut + 1].unicode()))
            return QChar::surrogateToUcs4(c, m_texte[debut + 1].unicode());
        return c;
    }

    // Unicode properties of a code point; the first ones come from a table built once from ICU.
    static bool estBlanc(char32_t point) {
        return point < kPointsTabules ? proprietes()[point] & kBlanc : estBlancSelonIcu(point);
    }
    static bool estLettre(char32_t point) {
        return point < kPointsTabules ? proprietes()[point] & kLettre : estLettreSelonIcu(point);
    }
    static bool estNumerique(char32_t point);

private:
    static constexpr char32_t kPointsTabules = 0x300;
    static constexpr unsigned char kBlanc = 1;
    static constexpr unsigned char kLettre = 2;
    using Proprietes = std::array<unsigned char, kPointsTabules>;
    static const Proprietes& proprietes() {
        static const Proprietes table = tabulerProprietes();
        return table;
    }
    static Proprietes tabulerProprietes();
    static bool estBlancSelonIcu(char32_t point);
    static bool estLettreSelonIcu(char32_t point);
    qsizetype finSelonRegles(qsizetype debut);

    QStringView m_texte;
    std::unique_ptr<icu::UnicodeString> m_alias;
    std::unique_ptr<icu::BreakIterator> m_iterateur;
};

/*
 * Finds where each user-perceived character of a text ends and classifies code points. Cases that
 * can be settled from two neighbouring characters are answered directly; the rest go to an ICU
 * break iterator, created on first need and kept for later calls. The object only views the text,
 * so the caller must keep the characters alive and unchanged while it is in use.
 */
#include "app/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

Graphemes::Graphemes(QStringView texte) : m_texte(texte) {}

Graphemes::~Graphemes() = default;

qsizetype Graphemes::finSelonRegles(qsizetype debut) {
    const qsizetype n = m_texte.size();
    if (debut >= n)
        return n;
    const char16_t c = m_texte[debut].unicode();
    if (c < 0x80) {
        if (debut + 1 == n)
            return n;
        const char16_t suivant = m_texte[debut + 1].unicode();
        // Two ASCII characters are always two graphemes, except CR LF.
        if (suivant < 0x80 && !(c == u'\r' && suivant == u'\n'))
            return debut + 1;
    }
    // Two ordinary characters (no mark, joiner, prefix, Hangul jamo or flag between them) are
    // always two graphemes; only the rest needs the full rules.
    if (!QChar::isSurrogate(c) && debut + 1 < n) {
        const char16_t suivant = m_texte[debut + 1].unicode();
        if (!QChar::isSurrogate(suivant)) {
            const auto avant = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
            const auto apres = u_getIntPropertyValue(suivant, UCHAR_GRAPHEME_CLUSTER_BREAK);
            // CR is missing here but accepted in simpleApres: a break always comes before CR,
            // while CR followed by LF must stay whole. "e" followed by U+0301 fails the second
            // test, so the iterator decides and gives an end two units on.
            const bool simpleAvant = avant == U_GCB_OTHER || avant == U_GCB_CONTROL || avant == U_GCB_LF;
            const bool simpleApres =
                apres == U_GCB_OTHER || apres == U_GCB_CONTROL || apres == U_GCB_CR || apres == U_GCB_LF;
            if (simpleAvant && simpleApres)
                return debut + 1;
        }
    }
    if (!m_iterateur) {
        UErrorCode statut = U_ZERO_ERROR;
        // Wraps the caller's characters without copying them. The iterator keeps referring to this
        // string, which is why it is a member and not a local.
        m_alias = std::make_unique<icu::UnicodeString>(false, reinterpret_cast<const char16_t*>(m_texte.utf16()),
                                                       int32_t(m_texte.size()));
        m_iterateur.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), statut));
        if (U_FAILURE(statut) || !m_iterateur) {
            // Left null, so the next call that gets this far tries to create the iterator again.
            m_iterateur.reset();
            // Without ICU data, fall back to code points.
            return debut + (QChar::isHighSurrogate(c) && debut + 1 < n ? 2 : 1);
        }
        m_iterateur->setText(*m_alias);
    }
    // following gives the first boundary strictly after `debut`, which is the exclusive end
    // wanted.
    const int32_t suivante = m_iterateur->following(int32_t(debut));
    return suivante == icu::BreakIterator::DONE ? n : qsizetype(suivante);
}

Graphemes::Proprietes Graphemes::tabulerProprietes() {
    Proprietes table{};
    // Each entry combines both flags: U+00A0 holds 1 (blank), "é" holds 2 (letter). The two
    // functions called here must not go through estBlanc or estLettre, which read this very table.
    for (char32_t point = 0; point < kPointsTabules; ++point)
        table[point] = (estBlancSelonIcu(point) ? kBlanc : 0) | (estLettreSelonIcu(point) ? kLettre : 0);
    return table;
}

bool Graphemes::estBlancSelonIcu(char32_t point) {
    if (point < 0x80)
        return point == U' ' || (point >= U'\t' && point <= U'\r');
    return u_hasBinaryProperty(UChar32(point), UCHAR_WHITE_SPACE);
}

bool Graphemes::estLettreSelonIcu(char32_t point) {
    if (point < 0x80)
        return (point >= U'a' && point <= U'z') || (point >= U'A' && point <= U'Z');
    return u_hasBinaryProperty(UChar32(point), UCHAR_ALPHABETIC);
}

bool Graphemes::estNumerique(char32_t point) {
    // Wider than the decimal digits: "²" and "½" count too.
    return u_getIntPropertyValue(UChar32(point), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

#pragma once

#include <QString>
#include <QStringView>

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

    // End (exclusive) of the character that starts at `debut`.
    qsizetype fin(qsizetype debut);
    // First code point of the character that starts at `debut`.
    char32_t premierPoint(qsizetype debut) const;

    // Unicode properties of a code point.
    static bool estBlanc(char32_t point);
    static bool estLettre(char32_t point);
    static bool estNumerique(char32_t point);

private:
    QStringView m_texte;
    std::unique_ptr<icu::UnicodeString> m_alias;
    std::unique_ptr<icu::BreakIterator> m_iterateur;
};

/*
 * Reads JSON in place, moving one cursor, m_pos, forward through the text up to m_fin. Whitespace
 * is skipped by prochain, on which the punctuation, key, string and value methods build;
 * sauterValeur combines them to pass over a whole value. False means that the text is malformed or
 * uses a form left to Qt's parser. The cursor is not put back after a failure, so reading cannot
 * simply resume from there. The text is not copied and must outlive the reader.
 */
#include "settings/LectureJson.h"

#include "app/Hexadecimal.h"

#include <array>

namespace {
bool estEspace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool estChiffre(char c) {
    return c >= '0' && c <= '9';
}
// The bytes that go on a string's run: all but '"', '\\' and the control characters. A table,
// for the megabytes of a bookmarks file go through here byte by byte.
constexpr auto kOrdinaires = [] {
    // Starts all false, which leaves the control characters as stops. Bytes from 0x80 up become
    // true, so multi-byte UTF-8 sequences stay within a run.
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 256; ++c)
        table[size_t(c)] = c != '"' && c != '\\';
    return table;
}();

// Beyond this, Qt's reading of a number (a double) could differ from the text.
constexpr int kChiffresMax = 15;
} // namespace

// UTF-8 validity is checked once for the whole text; the key and string readers then refuse to
// work if it failed.
LectureJson::LectureJson(QByteArrayView texte)
    : m_pos(texte.data()), m_fin(texte.data() + texte.size()), m_utf8(texte.isValidUtf8()) {}

// Returns the next significant byte without consuming it. '\0' stands for the end, but a NUL byte
// in the text gives the same result.
char LectureJson::prochain() {
    while (m_pos < m_fin && estEspace(*m_pos))
        ++m_pos;
    return m_pos < m_fin ? *m_pos : '\0';
}

bool LectureJson::caractere(char c) {
    // Refusing '\0' matters at the end of the text, where prochain returns it: accepting it would
    // move the cursor past m_fin.
    if (prochain() != c || c == '\0')
        return false;
    ++m_pos;
    return true;
}

bool LectureJson::fini() {
    // The position test tells the real end from a NUL byte in the text.
    return prochain() == '\0' && m_pos == m_fin;
}

const char* LectureJson::finDuMorceau(const char* pos) const {
    // The cast keeps the index within 0 to 255 where char is signed.
    while (pos < m_fin && kOrdinaires[uchar(*pos)])
        ++pos;
    return pos;
}

// Accepts only keys without escapes, since the result is a view straight into the text: a
// backslash ends the run and gives false. The view is valid as long as the text is.
bool LectureJson::cle(QByteArrayView& sortie) {
    if (!m_utf8 || !caractere('"'))
        return false;
    const char* debut = m_pos;
    m_pos = finDuMorceau(m_pos);
    if (m_pos == m_fin || *m_pos != '"')
        return false;
    sortie = QByteArrayView(debut, m_pos - debut);
    ++m_pos;
    return true;
}

bool LectureJson::texte(QString& sortie) {
    return lireTexte(&sortie);
}

// With a null sortie the string is checked and passed over without building any text. Otherwise
// runs and decoded escapes are added in turn until the closing quote.
bool LectureJson::lireTexte(QString* sortie) {
    if (!m_utf8 || !caractere('"'))
        return false;
    if (sortie)
        sortie->clear();
    for (;;) {
        const char* debut = m_pos;
        m_pos = finDuMorceau(m_pos);
        if (m_pos == m_fin || uchar(*m_pos) < 0x20)
            return false;
        // A run of plain characters never ends inside a UTF-8 sequence: '"' and '\' are ASCII.
        const QByteArrayView morceau(debut, m_pos - debut);
        // A string without escapes is a single run and is assigned directly, with no append.
        if (sortie && sortie->isEmpty() && *m_pos == '"')
            *sortie = QString::fromUtf8(morceau);
        else if (sortie)
            *sortie += QString::fromUtf8(morceau);
        if (*m_pos++ == '"')
            return true;
        if (!echappement(sortie))
            return false;
    }
}

bool LectureJson::echappement(QString* sortie) {
    if (m_pos == m_fin)
        return false;
    const char c = *m_pos++;
    const auto ajouter = [sortie](char16_t unite) {
        if (sortie)
            *sortie += QChar(unite);
        return true;
    };
    switch (c) {
    case '"':
    case '\\':
    case '/':
        return ajouter(char16_t(c));
    case 'b':
        return ajouter(u'\b');
    case 'f':
        return ajouter(u'\f');
    case 'n':
        return ajouter(u'\n');
    case 'r':
        return ajouter(u'\r');
    case 't':
        return ajouter(u'\t');
    case 'u':
        break;
    default:
        return false;
    }
    // Reads four hexadecimal digits, or gives -1 when fewer remain or one is invalid. Both callers
    // reject -1 through their range tests.
    const auto unite = [this]() -> int {
        if (m_fin - m_pos < 4)
            return -1;
        int valeur = 0;
        for (int i = 0; i < 4; ++i) {
            const int chiffre = valeurHexa(*m_pos++);
            if (chiffre < 0)
                return -1;
            valeur = valeur * 16 + chiffre;
        }
        return valeur;
    };
    const int premiere = unite();
    // NUL and surrogates that are not a well-formed pair: left to Qt's parser.
    if (premiere <= 0 || (premiere >= 0xDC00 && premiere <= 0xDFFF))
        return false;
    if (premiere < 0xD800 || premiere > 0xDBFF)
        return ajouter(char16_t(premiere));
    if (m_fin - m_pos < 2 || m_pos[0] != '\\' || m_pos[1] != 'u')
        return false;
    m_pos += 2;
    const int seconde = unite();
    if (seconde < 0xDC00 || seconde > 0xDFFF)
        return false;
    return ajouter(char16_t(premiere)) && ajouter(char16_t(seconde));
}

// Checks a number without converting it. The cursor must already be on its first byte, as
// whitespace is not skipped here.
bool LectureJson::nombre() {
    if (m_pos < m_fin && *m_pos == '-')
        ++m_pos;
    const auto chiffres = [this] {
        const char* debut = m_pos;
        while (m_pos < m_fin && estChiffre(*m_pos))
            ++m_pos;
        return m_pos - debut;
    };
    const char* entier = m_pos;
    const auto tailleEntier = chiffres();
    // A zero may only stand alone before the point: "0" and "0.5" pass, "007" does not.
    if (tailleEntier == 0 || tailleEntier > kChiffresMax || (*entier == '0' && tailleEntier > 1))
        return false;
    if (m_pos < m_fin && *m_pos == '.') {
        ++m_pos;
        const auto tailleFraction = chiffres();
        if (tailleFraction == 0 || tailleFraction > kChiffresMax)
            return false;
    }
    // Exponents are left to Qt's parser.
    return m_pos == m_fin || (*m_pos != 'e' && *m_pos != 'E');
}

bool LectureJson::litteral(QByteArrayView mot) {
    if (m_fin - m_pos < mot.size() || QByteArrayView(m_pos, mot.size()) != mot)
        return false;
    m_pos += mot.size();
    return true;
}

// Recurses once per nested array or object; niveau bounds that depth and so the stack used. Plain
// values are still accepted at the limit, as they do not recurse.
bool LectureJson::sauterValeur(int niveau) {
    const char c = prochain();
    if (c == '"')
        return lireTexte(nullptr);
    if (c == 't')
        return litteral("true");
    if (c == 'f')
        return litteral("false");
    if (c == 'n')
        return litteral("null");
    if (c == '-' || estChiffre(c))
        return nombre();
    if ((c != '[' && c != '{') || niveau >= kNiveauMax)
        return false;
    ++m_pos;
    const char fermante = c == '[' ? ']' : '}';
    // Empty containers are settled here because the loop below demands a value first. That also
    // rejects "[1,]": after the comma, ']' starts no value.
    if (caractere(fermante))
        return true;
    do {
        QByteArrayView nom;
        if (c == '{' && (!cle(nom) || !caractere(':')))
            return false;
        if (!sauterValeur(niveau + 1))
            return false;
    } while (caractere(','));
    return caractere(fermante);
}

#include "platform/LecteurJson.h"

#include "platform/Hexadecimal.h"

#include <QByteArray>

#include <array>
#include <cstring>

namespace {
// The length of the well-formed UTF-8 sequence at `p` (no overlong form, surrogate or code point
// beyond U+10FFFF, as Qt's decoder wants), or 0.
qsizetype longueurUtf8(const unsigned char* p, const unsigned char* fin) {
    auto suite = [&](qsizetype i, unsigned bas = 0x80, unsigned haut = 0xBF) {
        return p + i < fin && p[i] >= bas && p[i] <= haut;
    };
    const unsigned c = p[0];
    if (c >= 0xC2 && c <= 0xDF)
        return suite(1) ? 2 : 0;
    if (c == 0xE0)
        return suite(1, 0xA0) && suite(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
        return suite(1) && suite(2) ? 3 : 0;
    if (c == 0xED)
        return suite(1, 0x80, 0x9F) && suite(2) ? 3 : 0;
    if (c == 0xF0)
        return suite(1, 0x90) && suite(2) && suite(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3)
        return suite(1) && suite(2) && suite(3) ? 4 : 0;
    if (c == 0xF4)
        return suite(1, 0x80, 0x8F) && suite(2) && suite(3) ? 4 : 0;
    return 0;
}

// The bytes a string's run passes without a second look: ASCII but '"' and '\' (raw control
// characters pass, as Qt lets them). A table, for the megabytes of a bookmarks file go through
// here byte by byte.
constexpr auto kOrdinaires = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x80; ++c)
        table[size_t(c)] = c != '"' && c != '\\';
    return table;
}();

bool chiffre(char c) {
    return c >= '0' && c <= '9';
}

// UTF-8 bytes of a string with escapes, added to its text. Qt's parser decodes such a string
// character by character, where QString::fromUtf8 would drop a byte-order mark at the start of
// each piece.
void ajouterUtf8(QString& texte, QByteArrayView octets) {
    while (octets.startsWith("\xEF\xBB\xBF")) {
        texte += QChar(0xFEFF);
        octets = octets.sliced(3);
    }
    texte += QString::fromUtf8(octets);
}

// The checked bytes between the quotes of a string with escapes, as text. An unknown escape keeps
// its byte as a Latin-1 character and \u surrogates stay as they are, as Qt reads them.
QString desechapper(QByteArrayView brut) {
    QString texte;
    texte.reserve(brut.size());
    qsizetype debut = 0;
    for (qsizetype i = 0; i < brut.size();) {
        if (brut[i] != '\\') {
            ++i;
            continue;
        }
        ajouterUtf8(texte, brut.sliced(debut, i - debut));
        const char echappe = brut[i + 1];
        i += 2;
        switch (echappe) {
        case 'b':
            texte += QChar(0x8);
            break;
        case 'f':
            texte += QChar(0xC);
            break;
        case 'n':
            texte += QChar(0xA);
            break;
        case 'r':
            texte += QChar(0xD);
            break;
        case 't':
            texte += QChar(0x9);
            break;
        case 'u': {
            char16_t unite = 0;
            for (int n = 0; n < 4; ++n)
                unite = char16_t(unite * 16 + valeurHexa(brut[i + n]));
            texte += QChar(unite);
            i += 4;
            break;
        }
        default:
            texte += QChar(uchar(echappe));
        }
        debut = i;
    }
    ajouterUtf8(texte, brut.sliced(debut));
    return texte;
}
} // namespace

bool CleJson::operator==(QLatin1StringView nom) const {
    if (m_echappee)
        return desechapper(m_brut) == nom;
    return m_brut.size() == nom.size() && std::memcmp(m_brut.data(), nom.data(), size_t(nom.size())) == 0;
}

LecteurJson::LecteurJson(QByteArrayView octets) : m_position(octets.data()), m_fin(octets.data() + octets.size()) {}

LecteurJson::Genre LecteurJson::genre() const {
    switch (*m_position) {
    case '{':
        return Genre::objet;
    case '[':
        return Genre::tableau;
    case '"':
        return Genre::texte;
    case 'n':
        return Genre::nul;
    case 't':
    case 'f':
        return Genre::booleen;
    default:
        return Genre::nombre;
    }
}

bool LecteurJson::lireTexte(QString& texte) {
    ++m_position; // the opening quote
    QByteArrayView brut;
    bool echappe = false;
    if (!texteBrut(brut, echappe))
        return false;
    texte = echappe ? desechapper(brut) : QString::fromUtf8(brut);
    return true;
}

bool LecteurJson::sauter() {
    switch (*m_position) {
    case '{':
        return lireObjet([this](const CleJson&) { return sauter(); });
    case '[':
        return lireTableau([this] { return sauter(); });
    case '"': {
        ++m_position;
        QByteArrayView brut;
        bool echappe = false;
        return texteBrut(brut, echappe);
    }
    case 'n':
        return sauterMot("null");
    case 't':
        return sauterMot("true");
    case 'f':
        return sauterMot("false");
    default:
        return sauterNombre();
    }
}

bool LecteurJson::sauterBlancs() {
    while (m_position < m_fin &&
           (*m_position == ' ' || *m_position == '\t' || *m_position == '\n' || *m_position == '\r'))
        ++m_position;
    return m_position < m_fin;
}

char LecteurJson::jetonSuivant() {
    return sauterBlancs() ? *m_position++ : 0;
}

bool LecteurJson::entrer() {
    return ++m_profondeur <= kProfondeurMax;
}

// From after the opening quote to after the closing one, which must not end the text.
bool LecteurJson::texteBrut(QByteArrayView& brut, bool& echappe) {
    const auto* p = reinterpret_cast<const unsigned char*>(m_position);
    const auto* fin = reinterpret_cast<const unsigned char*>(m_fin);
    const auto* debut = p;
    for (;;) {
        while (p < fin && kOrdinaires[*p])
            ++p;
        if (p >= fin)
            return false;
        if (*p == '"')
            break;
        if (*p == '\\') {
            echappe = true;
            if (++p >= fin)
                return false;
            if (*p++ == 'u') {
                if (fin - p < 4)
                    return false;
                for (int n = 0; n < 4; ++n)
                    if (valeurHexa(char(p[n])) < 0)
                        return false;
                p += 4;
            }
            continue;
        }
        const qsizetype longueur = longueurUtf8(p, fin);
        if (longueur == 0)
            return false;
        p += longueur;
    }
    brut = QByteArrayView(reinterpret_cast<const char*>(debut), p - debut);
    m_position = reinterpret_cast<const char*>(p + 1);
    return m_position < m_fin;
}

// Scanned as Qt does (an optional "-", "0" or digits, a fraction, an exponent), then accepted
// when it reads as a finite double.
bool LecteurJson::sauterNombre() {
    const char* p = m_position;
    if (p < m_fin && *p == '-')
        ++p;
    if (p < m_fin && *p == '0')
        ++p;
    else
        while (p < m_fin && chiffre(*p))
            ++p;
    if (p < m_fin && *p == '.')
        for (++p; p < m_fin && chiffre(*p);)
            ++p;
    if (p < m_fin && (*p == 'e' || *p == 'E')) {
        if (++p < m_fin && (*p == '-' || *p == '+'))
            ++p;
        while (p < m_fin && chiffre(*p))
            ++p;
    }
    if (p >= m_fin)
        return false;
    bool lu = false;
    QByteArray::fromRawData(m_position, p - m_position).toDouble(&lu);
    m_position = p;
    return lu;
}

bool LecteurJson::sauterMot(const char* mot) {
    const auto longueur = qsizetype(std::strlen(mot));
    if (m_fin - m_position < longueur || std::memcmp(m_position, mot, size_t(longueur)) != 0)
        return false;
    m_position += longueur;
    return true;
}

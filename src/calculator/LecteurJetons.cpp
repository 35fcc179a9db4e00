#include "calculator/MoteurCalcul.h"

#include "app/Traduction.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace {

[[noreturn]] void refuser(const TexteTraduit& texte) {
    throw ErreurCalcul{traduire(texte)};
}

// The ASCII characters that are a sign or a parenthesis by themselves, with the sign they stand
// for: most of a long line is these, and a table answers at once.
constexpr auto kSignesAscii = [] {
    std::array<char16_t, 0x80> table{};
    for (char16_t c = 0; c < 0x80; ++c) {
        const char16_t s = signeCanonique(c);
        if (s == u'+' || s == u'-' || s == u'/' || s == u'^' || s == u'!' || s == u'%' || s == u'(' || s == u')')
            table[c] = s;
    }
    return table;
}();

// Two short words compared in place: a long line compares one per word it holds.
bool egaux(QStringView a, QStringView b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool estLettreAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool estChiffre(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Whole numbers of up to this many digits are exact as doubles: no need for the full reader.
constexpr int kChiffresExacts = 15;

double lireNombre(const std::string& chiffres) {
    if (chiffres.size() <= size_t(kChiffresExacts) && chiffres.find('.') == std::string::npos) {
        double entier = 0;
        for (char chiffre : chiffres)
            entier = entier * 10 + (chiffre - '0');
        return entier;
    }
    // ".5" and "5." are read as "0.5" and "5.0"; starts_with/ends_with stay safe on any length.
    std::string texte;
    texte.reserve(chiffres.size() + 2);
    if (chiffres.starts_with('.'))
        texte.push_back('0');
    texte += chiffres;
    if (chiffres.ends_with('.'))
        texte.push_back('0');
    double valeur = 0;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (erreur == std::errc::result_out_of_range) {
        // Too many digits for a double: a huge whole part overflows, a tiny fraction is zero.
        const auto point = texte.find('.');
        const std::string entier = texte.substr(0, point);
        return entier.find_first_not_of('0') != std::string::npos ? HUGE_VAL : 0.0;
    }
    if (erreur != std::errc() || fin != texte.data() + texte.size())
        refuser(TexteTraduit("Nombre illisible : %@.",
                             {MoteurCalcul::LecteurJetons::citer(QString::fromStdString(texte))}));
    return valeur;
}

// The full folding rules, through ICU: lower case under the French rules, accents dropped.
QString plierSelonIcu(QStringView mot) {
    icu::UnicodeString texte(false, reinterpret_cast<const char16_t*>(mot.utf16()), int32_t(mot.size()));
    icu::UnicodeString minuscule(texte);
    minuscule.toLower(icu::Locale("fr", "FR"));
    UErrorCode statut = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(statut);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(statut);
    if (U_FAILURE(statut))
        return mot.toString().toLower();
    const icu::UnicodeString decompose = nfd->normalize(minuscule, statut);
    icu::UnicodeString sansAccents;
    for (int32_t i = 0; i < decompose.length();) {
        const UChar32 point = decompose.char32At(i);
        if (u_charType(point) != U_NON_SPACING_MARK)
            sansAccents.append(point);
        i += U16_LENGTH(point);
    }
    const icu::UnicodeString resultat = nfc->normalize(sansAccents, statut);
    if (U_FAILURE(statut))
        return mot.toString().toLower();
    return QString(reinterpret_cast<const QChar*>(resultat.getBuffer()), resultat.length());
}

// Below U+0300 no character folds by context and none composes with the one before it, so a
// word of them folds character by character: a table made once by the full rules spares ICU a
// pasted run of accented letters. 0 marks a character whose folding is not one unit.
constexpr char16_t kPliagesTabules = 0x300;

const std::array<char16_t, kPliagesTabules>& tablePliage() {
    static const auto table = [] {
        std::array<char16_t, kPliagesTabules> pliages{};
        for (char16_t c = 0; c < kPliagesTabules; ++c) {
            const QChar caractere(c);
            const QString plie = c < 0x80 ? QString(caractere).toLower() : plierSelonIcu(QStringView(&caractere, 1));
            pliages[c] = plie.size() == 1 ? plie[0].unicode() : char16_t(0);
        }
        return pliages;
    }();
    return table;
}

// Folds `mot` into `resultat`, whose storage is reused from one word to the next.
void plierDans(QStringView mot, QString& resultat) {
    const auto& table = tablePliage();
    if (resultat.size() != mot.size() || !resultat.isDetached())
        resultat.resize(mot.size());
    QChar* ecrit = resultat.data();
    for (qsizetype i = 0; i < mot.size(); ++i) {
        const char16_t c = mot[i].unicode();
        if (c >= kPliagesTabules || table[c] == 0) {
            resultat = plierSelonIcu(mot);
            return;
        }
        ecrit[i] = QChar(table[c]);
    }
}

} // namespace

QString MoteurCalcul::plier(const QString& mot) {
    QString resultat;
    plierDans(mot, resultat);
    return resultat;
}

QString MoteurCalcul::LecteurJetons::citer(const QString& extrait) {
    constexpr int kCaracteresCites = 40;
    Graphemes caracteres(extrait);
    qsizetype position = 0;
    for (int compte = 0; compte < kCaracteresCites && position < extrait.size(); ++compte)
        position = caracteres.fin(position);
    return position < extrait.size() ? extrait.left(position) + QStringLiteral("…") : extrait;
}

MoteurCalcul::LecteurJetons::LecteurJetons(const QString& texte) : m_texte(texte), m_graphemes(texte) {
    recharger();
}

void MoteurCalcul::LecteurJetons::recharger() {
    const int restants = m_enAttente - m_rendus;
    for (int k = 0; k < restants; ++k)
        m_lot[size_t(k)] = m_lot[size_t(m_rendus + k)];
    m_rendus = 0;
    m_enAttente = restants;
    if (m_echec)
        return;
    try {
        produire();
    } catch (const ErreurCalcul&) {
        m_echec = true;
        throw;
    }
}

void MoteurCalcul::LecteurJetons::lireJusquAuBout() {
    while (suivant()) {
        m_rendus = m_enAttente;
        recharger();
    }
}

// A long line repeats the same few words: the first ones met are stored once.
void MoteurCalcul::LecteurJetons::nommer(const QString& nom) {
    const qsizetype connus = std::min<qsizetype>(m_noms.size(), 16);
    for (qsizetype k = 0; k < connus; ++k)
        if (egaux(m_noms.at(k), nom)) {
            m_lot[size_t(m_enAttente++)] = {Jeton::Genre::nom, 0, qint32(k)};
            return;
        }
    m_lot[size_t(m_enAttente++)] = {Jeton::Genre::nom, 0, qint32(m_noms.size())};
    m_noms.append(nom);
}

// Reads on until the batch is full (room left for a character that makes two tokens), or the
// line ends.
void MoteurCalcul::LecteurJetons::produire() {
    using Genre = Jeton::Genre;
    const QString& texte = m_texte;
    Graphemes& graphemes = m_graphemes;
    // The single UTF-16 unit of the character [debut, fin), or 0 when it is longer.
    const auto simple = [&](qsizetype debut, qsizetype fin) -> char16_t {
        return fin == debut + 1 ? texte[debut].unicode() : char16_t(0);
    };
    const auto signe = [&](char16_t s) { m_lot[size_t(m_enAttente++)] = {Genre::operateur, s}; };
    const auto ajouter = [&](Genre genre, double valeur = 0) { m_lot[size_t(m_enAttente++)] = {genre, 0, -1, valeur}; };
    std::string& nombre = m_nombre;
    QString& mot = m_mot;
    const qsizetype n = texte.size();
    // Reads the number that starts at `debut`; gives where it ends.
    const auto lireNombreDepuis = [&](qsizetype debut) {
        // A short whole number is worked out on the way; only the others are spelt out for
        // the full reader, so a run of small numbers builds no text.
        bool separateur = false;
        int compte = 0;
        double entier = 0;
        qsizetype j = debut;
        while (j < n) {
            const qsizetype fj = graphemes.fin(j);
            const char16_t cj = simple(j, fj);
            if (cj != 0 && estChiffre(cj)) {
                if (++compte <= kChiffresExacts)
                    entier = entier * 10 + (cj - u'0');
            } else if ((cj == u',' || cj == u'.') && !separateur) {
                separateur = true;
            } else if (cj != 0xA0 && cj != 0x202F) {
                break;
            }
            j = fj;
        }
        if (separateur || compte > kChiffresExacts) {
            // [debut, j) holds only digits, one separator and narrow or no-break spaces.
            nombre.clear();
            for (qsizetype k = debut; k < j; ++k) {
                const char16_t ck = texte[k].unicode();
                if (estChiffre(ck))
                    nombre.push_back(char(ck));
                else if (ck == u',' || ck == u'.')
                    nombre.push_back('.');
            }
            entier = lireNombre(nombre);
        }
        ajouter(Genre::nombre, entier);
        return j;
    };
    // Worked on in a register, stored back when the batch is full.
    qsizetype i = m_position;
    while (m_enAttente <= kLot - 2 && i < n) {
        // A plain ASCII character with nothing after it that could join it is a whole character:
        // the digits, blanks and signs that make most of a pasted line are read here at once.
        if (const char16_t c0 = texte[i].unicode(); c0 < 0x80 && (i + 1 == n || texte[i + 1].unicode() < 0x300)) {
            if (estChiffre(c0)) {
                // Plain digits ended by a plain sign, the usual number; anything else (separator,
                // spaces, marks, many digits) goes to the full reading.
                qsizetype j = i;
                double entier = 0;
                while (j < n && j - i <= kChiffresExacts && estChiffre(texte[j].unicode()) &&
                       (j + 1 == n || texte[j + 1].unicode() < 0x300)) {
                    entier = entier * 10 + (texte[j].unicode() - u'0');
                    ++j;
                }
                const char16_t suite = j < n ? texte[j].unicode() : char16_t(0);
                if (j - i <= kChiffresExacts &&
                    (j == n || (suite < 0x80 && !estChiffre(suite) && suite != u',' && suite != u'.'))) {
                    ajouter(Genre::nombre, entier);
                    i = j;
                } else {
                    i = lireNombreDepuis(i);
                }
                continue;
            }
            if (c0 == u' ') {
                ++i;
                continue;
            }
            if (const char16_t s = kSignesAscii[c0]) {
                if (s == u'(')
                    ajouter(Genre::ouvrante);
                else if (s == u')')
                    ajouter(Genre::fermante);
                else
                    signe(s);
                ++i;
                continue;
            }
        }
        const qsizetype f = graphemes.fin(i);
        const char16_t c = simple(i, f);
        // Signs first: they are most of a long line, and none is a blank, a digit or a letter.
        switch (const char16_t canonique = signeCanonique(c)) {
        case u'*':
            if (c == u'*' && f < n) {
                const qsizetype apres = graphemes.fin(f);
                if (simple(f, apres) == u'*') {
                    signe(u'^');
                    i = apres;
                    continue;
                }
            }
            signe(u'*');
            i = f;
            continue;
        case u'+':
        case u'-':
        case u'/':
        case u'^':
        case u'!':
        case u'%':
            signe(canonique);
            i = f;
            continue;
        case u'(':
            ajouter(Genre::ouvrante);
            i = f;
            continue;
        case u')':
            ajouter(Genre::fermante);
            i = f;
            continue;
        case u'\u00B2':
        case u'\u00B3':
            signe(u'^');
            ajouter(Genre::nombre, c == u'\u00B2' ? 2.0 : 3.0);
            i = f;
            continue;
        case u'\u221A':
            nommer(QStringLiteral("racine"));
            i = f;
            continue;
        case u'\u03C0':
            nommer(QStringLiteral("pi"));
            i = f;
            continue;
        case u'=': {
            for (qsizetype j = f; j < n;) {
                const qsizetype fj = graphemes.fin(j);
                if (!Graphemes::estBlanc(graphemes.premierPoint(j)) && simple(j, fj) != u'=')
                    refuser(TexteTraduit("Le signe égal ne peut être qu'à la fin."));
                j = fj;
            }
            i = n;
            continue;
        }
        default:
            break;
        }

        if (Graphemes::estBlanc(graphemes.premierPoint(i))) {
            i = f;
            continue;
        }

        bool debutNombre = c != 0 && estChiffre(c);
        if (!debutNombre && (c == u',' || c == u'.') && f < n) {
            const qsizetype apres = graphemes.fin(f);
            debutNombre = simple(f, apres) != 0 && estChiffre(simple(f, apres));
        }
        if (debutNombre) {
            i = lireNombreDepuis(i);
            continue;
        }

        if (Graphemes::estLettre(graphemes.premierPoint(i))) {
            qsizetype j = f;
            for (;;) {
                // An ASCII letter with no mark after it is a whole character: no need to ask.
                while (j < n && estLettreAscii(texte[j].unicode()) && (j + 1 == n || texte[j + 1].unicode() < 0x300))
                    ++j;
                if (j < n && Graphemes::estLettre(graphemes.premierPoint(j)))
                    j = graphemes.fin(j);
                else
                    break;
            }
            plierDans(QStringView(texte).sliced(i, j - i), mot);
            if (egaux(mot, u"log") && j < n) {
                const qsizetype f1 = graphemes.fin(j);
                const qsizetype f2 = f1 < n ? graphemes.fin(f1) : n;
                if (simple(j, f1) == u'1' && f1 < n && simple(f1, f2) == u'0') {
                    mot = QStringLiteral("log10");
                    j = f2;
                } else if (simple(j, f1) == u'2') {
                    mot = QStringLiteral("log2");
                    j = f1;
                }
            }
            if (egaux(mot, u"x"))
                signe(u'*');
            else
                nommer(mot);
            i = j;
            continue;
        }

        refuser(TexteTraduit("Signe non reconnu : « %@ ».", {citer(texte.mid(i, f - i))}));
    }
    m_position = i;
}

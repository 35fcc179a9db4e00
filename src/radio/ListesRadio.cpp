// The rules that turn the directory's answers into the lists the user hears: which records are
// refused, how names are cleaned for speech, which duplicates merge, how lists sort and how
// search results rank. Pure functions; the ICU tables and patterns are built once.
#include "radio/AnnuaireRadio.h"

#include "radio/PourChaqueIndice.h"
#include "radio/TableauJson.h"

#include <QHash>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>

namespace {

// Takes a bracketed piece only when rates and format words fill it entirely: "(128k, MP3)" goes,
// "(MP3 Paris)" stays.
constexpr const char16_t* kMotifDebit =
    uR"([\(\[]\s*(\d{2,3}\s?k(bps|bits?)?|kbps|mp3|aac\+?|ogg|opus|flac|hls|hd|hq|lq)([\s,/+-]*(\d{2,3}\s?k(bps|bits?)?|kbps|mp3|aac\+?|ogg|opus|flac|hls|hd|hq|lq))*\s*[\)\]])";
// Pieces are not nested: in "(a (b) c)" the match stops at the first closing bracket and leaves "
// c)".
constexpr const char16_t* kMotifCrochets = uR"(\([^)]*\)|\[[^\]]*\])";
// The word limits keep "hd" inside a longer word from matching. The words are in lower case and
// the pattern is compiled without the case flag, so the text must be folded first.
constexpr const char16_t* kMotifMotsFormat =
    uR"(\b(\d{2,3}\s?k(bps|bits?)?|kbps|mp3|aac\+?|ogg|opus|flac|hls|hd|hq|lq|stream)\b)";

// Compiled once; a pattern is shared by threads, each call makes its own matcher.
struct Motifs {
    std::unique_ptr<icu::RegexPattern> debit;
    std::unique_ptr<icu::RegexPattern> crochets;
    std::unique_ptr<icu::RegexPattern> motsFormat;
    const icu::Normalizer2* nfd = nullptr;
    const icu::Normalizer2* nfc = nullptr;
    const icu::Normalizer2* nfkc = nullptr;

    Motifs() {
        // One status serves all the calls. ICU functions do nothing when handed a failed status,
        // so the assertion at the end speaks for the whole series.
        UErrorCode statut = U_ZERO_ERROR;
        UParseError erreur;
        debit.reset(
            icu::RegexPattern::compile(icu::UnicodeString(kMotifDebit), UREGEX_CASE_INSENSITIVE, erreur, statut));
        crochets.reset(icu::RegexPattern::compile(icu::UnicodeString(kMotifCrochets), 0, erreur, statut));
        motsFormat.reset(icu::RegexPattern::compile(icu::UnicodeString(kMotifMotsFormat), 0, erreur, statut));
        nfd = icu::Normalizer2::getNFDInstance(statut);
        nfc = icu::Normalizer2::getNFCInstance(statut);
        nfkc = icu::Normalizer2::getNFKCInstance(statut);
        Q_ASSERT(U_SUCCESS(statut));
    }

    // Never destroyed: pool threads keep matchers over these patterns until they end, which
    // can be after the program's statics are gone.
    static const Motifs& instance() {
        // The language runs this initialisation once, even when several threads arrive together.
        static const Motifs* motifs = new Motifs;
        return *motifs;
    }
};

icu::UnicodeString versIcu(const QString& texte) {
    // An alias, not a copy: the characters stay in `texte`, which must outlive the result.
    // Changing the result makes ICU copy them first, so the QString is not altered.
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(texte.constData()), int32_t(texte.size()));
}

QString depuisIcu(const icu::UnicodeString& texte) {
    return QString(reinterpret_cast<const QChar*>(texte.getBuffer()), texte.length());
}

// The values index the matcher array in remplacer. A further pattern needs a place there and a
// branch in the choice of pattern.
enum class Motif { debit, crochets, motsFormat };

// Every match of the pattern replaced by one space. Each thread keeps one matcher per pattern:
// making a matcher costs more than most matches.
QString remplacer(Motif quel, const QString& texte) {
    thread_local std::unique_ptr<icu::RegexMatcher> chercheurs[3];
    std::unique_ptr<icu::RegexMatcher>& chercheur = chercheurs[int(quel)];
    UErrorCode statut = U_ZERO_ERROR;
    if (!chercheur) {
        const Motifs& motifs = Motifs::instance();
        const icu::RegexPattern& motif = quel == Motif::debit      ? *motifs.debit
                                         : quel == Motif::crochets ? *motifs.crochets
                                                                   : *motifs.motsFormat;
        chercheur.reset(motif.matcher(statut));
        if (U_FAILURE(statut))
            return texte;
    }
    // The matcher reads `source` in place, and `source` reads `texte` in place, so both must live
    // until replaceAll has returned.
    const icu::UnicodeString source = versIcu(texte);
    chercheur->reset(source);
    const icu::UnicodeString resultat = chercheur->replaceAll(icu::UnicodeString(u" "), statut);
    chercheur->reset(icu::UnicodeString());
    // On failure the text comes back unchanged, so callers have no error to handle.
    return U_SUCCESS(statut) ? depuisIcu(resultat) : texte;
}

// A bit-rate or format word holds a "k" (a rate such as 128k, or kbps) or one of the other
// words: most names hold neither, and skip the pattern. One pass: every name goes through here.
bool peutContenirFormat(const QString& plie) {
    // A wrong yes only costs a run of the pattern ("rock" has a k), but a wrong no would leave a
    // format word in the name. A word added to kMotifMotsFormat must therefore be added here. The
    // text must already be in lower case.
    const QStringView texte(plie);
    const qsizetype n = texte.size();
    auto commencePar = [&](qsizetype i, QLatin1String mot) { return texte.sliced(i).startsWith(mot); };
    for (qsizetype i = 0; i < n; ++i) {
        switch (texte[i].unicode()) {
        case u'k':
            return true;
        case u'm':
            if (commencePar(i, QLatin1String("mp3")))
                return true;
            break;
        case u'a':
            // Also covers "aac+", since only the start is compared.
            if (commencePar(i, QLatin1String("aac")))
                return true;
            break;
        case u'o':
            if (commencePar(i, QLatin1String("ogg")) || commencePar(i, QLatin1String("opus")))
                return true;
            break;
        case u'f':
            if (commencePar(i, QLatin1String("flac")))
                return true;
            break;
        case u'h':
            if (commencePar(i, QLatin1String("hls")) || commencePar(i, QLatin1String("hd")) ||
                commencePar(i, QLatin1String("hq")))
                return true;
            break;
        case u'l':
            if (commencePar(i, QLatin1String("lq")))
                return true;
            break;
        case u's':
            if (commencePar(i, QLatin1String("stream")))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// Goes by code point, so a character made of two units is seen once. A surrogate without its
// partner is passed on as it is.
template <class Fonction> void pourChaqueScalaire(const QString& texte, Fonction&& fonction) {
    const auto* unites = reinterpret_cast<const char16_t*>(texte.constData());
    const int32_t longueur = int32_t(texte.size());
    for (int32_t i = 0; i < longueur;) {
        UChar32 c;
        U16_NEXT(unites, i, longueur, c);
        fonction(c);
    }
}

// The scalar's one or two UTF-16 units written at `ecrit`, which moves past them.
void ecrireScalaire(char16_t*& ecrit, UChar32 c) {
    // A code point beyond U+FFFF needs two units, the lead before the trail.
    if (U_IS_BMP(c)) {
        *ecrit++ = char16_t(c);
    } else {
        *ecrit++ = U16_LEAD(c);
        *ecrit++ = U16_TRAIL(c);
    }
}

void ajouterScalaire(QString& sortie, UChar32 c) {
    if (U_IS_BMP(c)) {
        sortie.append(QChar(char16_t(c)));
    } else {
        sortie.append(QChar(char16_t(U16_LEAD(c))));
        sortie.append(QChar(char16_t(U16_TRAIL(c))));
    }
}

// Tells Latin letters and numbers from those of other scripts; nettoyerNom asks only about
// characters already known to be alphabetic or numeric. The multiplication and division signs,
// 0xD7 and 0xF7, lie among the accented letters and are taken out.
bool latin(UChar32 c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == 0xAA || c == 0xB2 ||
           c == 0xB3 || c == 0xB9 || c == 0xBA || (c >= 0xBC && c <= 0xBE) ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x1E00 && c <= 0x1EFF);
}

// The signs outside ASCII that a cleaned name keeps, such as curly quotes, dashes and the euro
// sign. The set is filled once and afterwards only read, which lets several threads use it.
bool typographique(UChar32 c) {
    static const QSet<char32_t> ensemble{0xAB,   0xBB,   0x2018, 0x2019, 0x201C, 0x201D, 0x2013,
                                         0x2014, 0x2026, 0xB0,   0x20AC, 0xA3,   0xB7};
    return ensemble.contains(char32_t(c));
}

bool alphabetique(UChar32 c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
}

bool lettreMarqueOuNombre(UChar32 c) {
    // In ASCII only the Latin letters and the digits are letters, marks or numbers.
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    // The mask turns the character's category into one bit, so that letters, marks and numbers are
    // tested in a single operation.
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

QString lettresMarquesNombres(const QString& texte) {
    // Written in place: never longer than the text.
    QString sortie(texte.size(), Qt::Uninitialized);
    char16_t* ecrit = reinterpret_cast<char16_t*>(sortie.data());
    const char16_t* debut = ecrit;
    pourChaqueScalaire(texte, [&](UChar32 c) {
        if (lettreMarqueOuNombre(c))
            ecrireScalaire(ecrit, c);
    });
    // The distance between the pointers is the number of units written; what lies beyond was never
    // initialised and must be cut off.
    sortie.truncate(ecrit - debut);
    return sortie;
}

// The ASCII text in lower case, or nothing when the text is not all ASCII: most names and
// addresses are, and QString::toLower looks every character up in the Unicode tables.
std::optional<QString> minusculesAscii(const QString& texte) {
    QString resultat(texte.size(), Qt::Uninitialized);
    char16_t* ecrit = reinterpret_cast<char16_t*>(resultat.data());
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        // The part already converted is thrown away, and the caller takes the slower Unicode way
        // for the whole text.
        if (u >= 0x80)
            return std::nullopt;
        *ecrit++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    return resultat;
}

QString minuscules(const QString& texte) {
    if (auto ascii = minusculesAscii(texte))
        return std::move(*ascii);
    return texte.toLower();
}

// French folding: case, diacritics and, when asked, full-width and half-width forms.
QString plier(const QString& texte, bool largeur) {
    // ASCII has neither diacritics nor wide forms, so lower case is already the complete folding.
    if (auto ascii = minusculesAscii(texte))
        return std::move(*ascii);
    const Motifs& motifs = Motifs::instance();
    UErrorCode statut = U_ZERO_ERROR;
    icu::UnicodeString source = versIcu(texte);
    // Case first, then decomposition, so that accents become separate marks: "É" becomes "é", then
    // "e" and U+0301, and the loop drops the mark. Full folding can also lengthen a text, as "ß"
    // gives "ss".
    source.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString decompose = motifs.nfd->normalize(source, statut);
    icu::UnicodeString sansMarques;
    for (int32_t i = 0; i < decompose.length();) {
        const UChar32 c = decompose.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        // Only these forms go through NFKC, which turns a full-width "ａ" into "a" and U+3000 into
        // a plain space. Applied to the whole text, it would also rewrite other characters, such
        // as superscripts.
        if (largeur && ((c >= 0xFF00 && c <= 0xFFEF) || c == 0x3000)) {
            sansMarques.append(motifs.nfkc->normalize(icu::UnicodeString(c), statut));
            continue;
        }
        sansMarques.append(c);
    }
    // Puts back together what the decomposition split without a nonspacing mark, such as Korean
    // syllables.
    const icu::UnicodeString resultat = motifs.nfc->normalize(sansMarques, statut);
    return U_SUCCESS(statut) ? depuisIcu(resultat) : texte.toLower();
}

// Code-point order of two UTF-16 texts (a plain comparison of code units puts U+E000..U+FFFF
// after the supplementary planes).
bool avantEnPointsDeCode(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            // Moves surrogates above the rest: 0xE000..0xFFFF becomes 0xD800..0xF7FF, and
            // 0xD800..0xDFFF becomes 0xF800..0xFFFF. So U+FF21 (0xF721) comes before a lead
            // surrogate 0xD83D (0xF83D), as their code points do.
            x = char16_t(x >= 0xE000 ? x - 0x800 : x + 0x2000);
            y = char16_t(y >= 0xE000 ? y - 0x800 : y + 0x2000);
        }
        return x < y;
    }
    // With one text the beginning of the other, the shorter comes first; equal texts give false,
    // as a sort requires.
    return a.size() < b.size();
}

// An absent or null field gives nothing and is accepted, while a value of another type clears
// `valide`. The flag is not set back to true here, so one flag can pass through a series of fields
// and remember a failure.
std::optional<QString> texte(const QJsonObject& objet, QLatin1String cle, bool& valide) {
    const QJsonValue valeur = objet.value(cle);
    if (valeur.isUndefined() || valeur.isNull())
        return std::nullopt;
    if (!valeur.isString()) {
        valide = false;
        return std::nullopt;
    }
    return valeur.toString();
}

std::optional<qint64> entier(const QJsonObject& objet, QLatin1String cle, bool& valide) {
    const QJsonValue valeur = objet.value(cle);
    if (valeur.isUndefined() || valeur.isNull())
        return std::nullopt;
    const double nombre = valeur.toDouble();
    // 3.0 is accepted, while 3.5 or the text "3" makes the record invalid. The limit of 9.2e18
    // lies just under the largest qint64, about 9.223e18; converting a double beyond that range
    // would be undefined.
    if (!valeur.isDouble() || !std::isfinite(nombre) || std::trunc(nombre) != nombre || std::fabs(nombre) > 9.2e18) {
        valide = false;
        return std::nullopt;
    }
    return qint64(nombre);
}

std::optional<AnnuaireRadio::Brute> decoderBrute(const QJsonValue& valeur) {
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    bool valide = true;
    AnnuaireRadio::Brute brute;
    brute.stationuuid = texte(objet, QLatin1String("stationuuid"), valide);
    brute.name = texte(objet, QLatin1String("name"), valide);
    brute.url_resolved = texte(objet, QLatin1String("url_resolved"), valide);
    brute.url = texte(objet, QLatin1String("url"), valide);
    brute.tags = texte(objet, QLatin1String("tags"), valide);
    brute.clickcount = entier(objet, QLatin1String("clickcount"), valide);
    brute.lastcheckok = entier(objet, QLatin1String("lastcheckok"), valide);
    brute.countrycode = texte(objet, QLatin1String("countrycode"), valide);
    // One field of the wrong type refuses the whole record, even when the other fields read well.
    if (!valide)
        return std::nullopt;
    return brute;
}

QStringList themes(const std::optional<QString>& tags) {
    QStringList liste;
    if (!tags)
        return liste;
    // For "rock, Jazz ,,pop" the empty piece is skipped and the blanks are trimmed, which gives
    // rock, jazz and pop. A piece made only of blanks ends with debut equal to fin and is dropped.
    for (const QString& morceau : tags->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        qsizetype debut = 0;
        qsizetype fin = morceau.size();
        auto blanc = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (debut < fin && blanc(morceau[debut]))
            ++debut;
        while (fin > debut && blanc(morceau[fin - 1]))
            --fin;
        if (fin > debut)
            liste.append(morceau.mid(debut, fin - debut).toLower());
    }
    return liste;
}

// Steps shared by the folder lists and the search: refusals, name, address, themes.
std::optional<StationClassee> convertirUne(const AnnuaireRadio::Brute& brute) {
    // An identifier and a name are required; the other fields have a fallback or may be absent.
    if (!brute.stationuuid || !brute.name)
        return std::nullopt;
    // Only an explicit 0 refuses the station; a record without this field passes.
    if (brute.lastcheckok && *brute.lastcheckok == 0)
        return std::nullopt;
    auto nom = AnnuaireRadio::nettoyerNom(*brute.name);
    if (!nom)
        return std::nullopt;
    // An empty resolved address counts as absent. When both addresses are missing the result is
    // empty and fails the next test.
    const QString adresse =
        brute.url_resolved && !brute.url_resolved->isEmpty() ? *brute.url_resolved : brute.url.value_or(QString());
    // The prefix lets https through as well. The comparison heeds case, so an address starting in
    // capitals is refused.
    if (!adresse.startsWith(QLatin1String("http")))
        return std::nullopt;
    StationClassee paire;
    paire.station.id = *brute.stationuuid;
    paire.station.nom = std::move(*nom);
    paire.station.adresse = adresse;
    paire.station.themes = themes(brute.tags);
    paire.clics = brute.clickcount.value_or(0);
    return paire;
}

// The system locale's collator at secondary strength: case-insensitive, accents count.
std::unique_ptr<icu::Collator> collateur() {
    UErrorCode statut = U_ZERO_ERROR;
    const QByteArray nomLocale = QLocale::system().name().toLatin1();
    std::unique_ptr<icu::Collator> resultat(icu::Collator::createInstance(icu::Locale(nomLocale.constData()), statut));
    // Null tells trierParNom to compare without ICU.
    if (U_FAILURE(statut) || !resultat)
        return nullptr;
    resultat->setStrength(icu::Collator::SECONDARY);
    return resultat;
}

void trierParNom(QList<StationRadio>& stations) {
    const std::unique_ptr<icu::Collator> comparateur = collateur();
    // Without a collator, names are compared by character values regardless of case, and equal
    // names keep their order as in the main path.
    if (!comparateur) {
        std::stable_sort(stations.begin(), stations.end(), [](const StationRadio& a, const StationRadio& b) {
            return QString::compare(a.nom, b.nom, Qt::CaseInsensitive) < 0;
        });
        return;
    }
    // One key per station is computed up front, so the sort compares bytes instead of running the
    // collation rules at each comparison. Index i writes only to its own place, which allows the
    // work to be split among threads.
    std::vector<std::string> cles(size_t(stations.size()));
    pourChaqueIndice(stations.size(), [&](qsizetype i) {
        const icu::UnicodeString nom = versIcu(stations.at(i).nom);
        std::string& cle = cles[size_t(i)];
        cle.resize(64);
        int32_t taille = comparateur->getSortKey(nom, reinterpret_cast<uint8_t*>(cle.data()), int32_t(cle.size()));
        // getSortKey returns the size it needs even when the buffer is too small. A key of 90
        // bytes does not fit in the first 64, so the buffer grows to 90 and the call is made
        // again.
        if (taille > int32_t(cle.size())) {
            cle.resize(size_t(taille));
            taille = comparateur->getSortKey(nom, reinterpret_cast<uint8_t*>(cle.data()), int32_t(cle.size()));
        }
        // Cuts the unused end of the buffer, which would otherwise take part in the comparison.
        cle.resize(size_t(taille));
    });
    std::vector<qsizetype> ordre(size_t(stations.size()));
    std::iota(ordre.begin(), ordre.end(), 0);
    // std::string compares its characters as unsigned bytes, the order that sort keys are made
    // for. Being stable, the sort leaves stations with equal keys in the order received.
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](qsizetype a, qsizetype b) { return cles[size_t(a)] < cles[size_t(b)]; });
    QList<StationRadio> triees;
    triees.reserve(stations.size());
    // Each index occurs once in `ordre`, so no station is moved twice.
    for (qsizetype i : ordre)
        triees.append(std::move(stations[i]));
    stations = std::move(triees);
}

} // namespace

std::optional<QList<AnnuaireRadio::Brute>> AnnuaireRadio::decoderStations(const QByteArray& donnees) {
    auto decodees = convertirTableauJson(donnees, decoderBrute);
    // Nothing means that the answer as a whole did not read. Refused records are merely left out
    // below, so an answer with no usable record gives an empty list instead.
    if (!decodees)
        return std::nullopt;
    QList<Brute> brutes;
    brutes.reserve(qsizetype(decodees->size()));
    for (auto& brute : *decodees)
        if (brute)
            brutes.append(std::move(*brute));
    return brutes;
}

QList<StationRadio> AnnuaireRadio::convertir(const QList<Brute>& brutes, const std::optional<QString>& paysExclu) {
    // Results go to the place of their record, whichever thread finishes first. The order matters
    // later: dedoublonner keeps the first copy on equal clicks.
    std::vector<std::optional<StationClassee>> converties(size_t(brutes.size()));
    pourChaqueIndice(brutes.size(), [&](qsizetype i) {
        const Brute& brute = brutes[i];
        // Only the record's code is put in capitals, so paysExclu must come in capitals. A station
        // without a country code counts as having an empty one.
        if (paysExclu && brute.countrycode.value_or(QString()).toUpper() == *paysExclu)
            return;
        converties[size_t(i)] = convertirUne(brute);
    });
    QList<StationClassee> paires;
    paires.reserve(brutes.size());
    for (auto& paire : converties)
        if (paire)
            paires.append(std::move(*paire));
    return dedoublonner(std::move(paires));
}

QList<StationClassee> AnnuaireRadio::convertirRecherche(const QList<Brute>& brutes) {
    QList<StationClassee> paires;
    for (const Brute& brute : brutes) {
        auto paire = convertirUne(brute);
        if (!paire)
            continue;
        // The country is kept for searches, where classerResultats uses it both to rank and to
        // tell namesakes apart. Duplicates stay in this list until then.
        if (brute.countrycode)
            paire->station.pays = brute.countrycode->toUpper();
        paires.append(std::move(*paire));
    }
    return paires;
}

std::optional<QString> AnnuaireRadio::nettoyerNom(const QString& nom) {
    // Written in place: a kept character is never longer than the one it comes from.
    QString garde(nom.size(), Qt::Uninitialized);
    char16_t* ecrit = reinterpret_cast<char16_t*>(garde.data());
    const char16_t* debutGarde = ecrit;
    auto garder = [&](UChar32 c) { ecrireScalaire(ecrit, c); };
    bool refuse = false;
    pourChaqueScalaire(nom, [&](UChar32 c) {
        // The walk cannot be broken off from inside the function it calls, so after a refusal the
        // remaining characters are passed over.
        if (refuse)
            return;
        if (c < 0x80) {
            // ASCII: letters, digits and printable signs kept, the blanks made spaces, controls dropped.
            if (c == 0x20 || (c >= 0x09 && c <= 0x0D))
                garder(u' ');
            else if (c > 0x20 && c < 0x7F)
                garder(c);
        } else if (c >= 0x300 && c <= 0x36F) {
            // Combining accents are kept before the script test, because some, such as U+0345,
            // count as alphabetic without being in latin's ranges and would refuse the name.
            garder(c);
        } else if (alphabetique(c) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) {
            // A single letter or number of another script refuses the whole name, as in "Радио 7".
            // A sign that is neither, such as most emoji, reaches no branch that keeps it and just
            // disappears.
            if (latin(c))
                garder(c);
            else
                refuse = true;
        } else if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
            // Turns the no-break space, among others, into a plain space, the only blank that the
            // word joining below knows.
            garder(u' ');
        } else if ((c >= 0x20 && c <= 0x7E) || typographique(c)) {
            garder(c);
        }
    });
    if (refuse)
        return std::nullopt;
    garde.truncate(ecrit - debutGarde);

    // The test spares names without brackets the cost of the pattern. The space put in place of a
    // match is absorbed by the joining below.
    if (garde.contains(QLatin1Char('(')) || garde.contains(QLatin1Char('[')))
        garde = remplacer(Motif::debit, garde);

    // Words joined by single spaces.
    QString resultat;
    resultat.reserve(garde.size());
    // A space is only remembered, and is written when another word follows. Blanks at either end
    // therefore leave nothing, and "  Radio   X " becomes "Radio X".
    bool espace = false;
    for (QChar c : std::as_const(garde)) {
        if (c == QLatin1Char(' ')) {
            espace = true;
            continue;
        }
        if (espace && !resultat.isEmpty())
            resultat.append(QLatin1Char(' '));
        espace = false;
        resultat.append(c);
    }
    // Signs stripped from both ends but kept inside: "- Radio X |" becomes "Radio X", and "A-B"
    // stays whole.
    static const QString kBords = QStringLiteral(" -_|*~.:,;/\\=+#<>^");
    qsizetype debut = 0;
    qsizetype fin = resultat.size();
    while (debut < fin && kBords.contains(resultat[debut]))
        ++debut;
    while (fin > debut && kBords.contains(resultat[fin - 1]))
        --fin;
    resultat = resultat.mid(debut, fin - debut);

    // Looked for after the trimming: "107.7" holds no letter and is refused, as is a name left
    // empty, while "RTL 2" passes.
    bool lettre = false;
    pourChaqueScalaire(resultat, [&](UChar32 c) { lettre = lettre || alphabetique(c); });
    if (!lettre)
        return std::nullopt;
    return resultat;
}

// Makes the form by which names are compared: "Radio X (Paris) 128k" is folded, loses its
// bracketed part and its rate, then its spaces, and ends as "radiox". The folding must come first,
// since the format words are matched in lower case.
QString AnnuaireRadio::nettoyerRecherche(const QString& texte) {
    const QString plie = plier(texte, true);
    QString sansRemarques = plie;
    if (sansRemarques.contains(QLatin1Char('(')) || sansRemarques.contains(QLatin1Char('[')))
        sansRemarques = remplacer(Motif::crochets, sansRemarques);
    if (peutContenirFormat(sansRemarques))
        sansRemarques = remplacer(Motif::motsFormat, sansRemarques);
    const QString forme = lettresMarquesNombres(sansRemarques);
    // A name made only of format words or bracketed text, such as "HD", would end up empty and be
    // taken for the same station as other such names. Its folded text is used instead, here "hd".
    return forme.isEmpty() ? lettresMarquesNombres(plie) : forme;
}

QString AnnuaireRadio::cleAdresse(const QString& adresse) {
    const QString minuscule = minuscules(adresse);
    QStringView cle(minuscule);
    if (cle.startsWith(QLatin1String("https://")))
        cle = cle.sliced(8);
    if (cle.startsWith(QLatin1String("http://")))
        cle = cle.sliced(7);
    if (cle.startsWith(QLatin1String("www.")))
        cle = cle.sliced(4);
    // A loop, because the two signs can follow each other at the end. It also stops on an emptied
    // key.
    while (cle.endsWith(QLatin1Char('/')) || cle.endsWith(QLatin1Char(';')))
        cle.chop(1);
    // Each step above only shortens the key, so an equal size means that nothing was removed and
    // the string can be returned without a new copy.
    return cle.size() == minuscule.size() ? minuscule : cle.toString();
}

QList<StationRadio> AnnuaireRadio::dedoublonner(QList<StationClassee> paires) {
    const qsizetype n = paires.size();
    std::vector<QString> noms(static_cast<size_t>(n));
    std::vector<QString> flux(static_cast<size_t>(n));
    // at(): a list shared with the caller must not detach from several threads at once.
    pourChaqueIndice(n, [&](qsizetype i) {
        const StationRadio& station = paires.at(i).station;
        noms[size_t(i)] = nettoyerRecherche(station.nom);
        flux[size_t(i)] = cleAdresse(station.adresse);
    });
    // By name: the most clicked copy, the first one met on equal clicks. Indices are sorted,
    // not the stations, which are heavy to move.
    QHash<QString, qsizetype> parNom;
    parNom.reserve(n);
    std::vector<qsizetype> gardees;
    gardees.reserve(size_t(n));
    // parNom leads to a place in `gardees`, not to a station, so a better copy replaces the old
    // one without touching the map. With clicks 5, 9 and 9 under one name, the second replaces the
    // first, and the third does not replace it because 9 is not more than 9.
    for (qsizetype i = 0; i < n; ++i) {
        const QString& cle = noms[size_t(i)];
        auto trouve = parNom.constFind(cle);
        if (trouve == parNom.cend()) {
            parNom.insert(cle, qsizetype(gardees.size()));
            gardees.push_back(i);
        } else if (paires.at(i).clics > paires.at(gardees[size_t(*trouve)]).clics) {
            gardees[size_t(*trouve)] = i;
        }
    }
    // Most clicked first, since the pass by stream keeps the first copy it meets. Equal clicks are
    // settled by identifier, so the choice does not depend on the order of the records.
    std::stable_sort(gardees.begin(), gardees.end(), [&](qsizetype a, qsizetype b) {
        const StationClassee& x = paires.at(a);
        const StationClassee& y = paires.at(b);
        if (x.clics != y.clics)
            return x.clics > y.clics;
        return avantEnPointsDeCode(x.station.id, y.station.id);
    });
    // By stream: the first copy in that order wins.
    QSet<QString> adresses;
    adresses.reserve(qsizetype(gardees.size()));
    QList<StationRadio> stations;
    stations.reserve(qsizetype(gardees.size()));
    for (qsizetype i : gardees) {
        const QString& cle = flux[size_t(i)];
        if (adresses.contains(cle))
            continue;
        adresses.insert(cle);
        // The station can be moved out because comparisons that read `paires` are finished and
        // each index occurs once in `gardees`.
        stations.append(std::move(paires[i].station));
    }
    // The order by clicks served only to choose the copies; the list returned is in order of name.
    trierParNom(stations);
    return stations;
}

// Puts a list of stations through the same name cleaning and merging as the directory's records. A
// station whose name is now refused is left out.
QList<StationRadio> AnnuaireRadio::normaliserListe(const QList<StationRadio>& stations) {
    const qsizetype n = stations.size();
    std::vector<std::optional<QString>> noms(static_cast<size_t>(n));
    pourChaqueIndice(n, [&](qsizetype i) { noms[size_t(i)] = nettoyerNom(stations[i].nom); });
    QList<StationClassee> paires;
    paires.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        auto& nom = noms[size_t(i)];
        if (!nom)
            continue;
        // There are no clicks here, so the place in the list stands in for them: three stations
        // get 3, 2 and 1, and of two duplicates the earlier wins.
        StationClassee paire{stations[i], n - i};
        paire.station.nom = std::move(*nom);
        // Cleared as in the lists made by convertir, which carry no country.
        paire.station.pays.reset();
        paires.append(std::move(paire));
    }
    return dedoublonner(std::move(paires));
}

// Lower is better. For "inter": "Inter" gives 0, "Inter Jazz" 1 because its form is "interjazz",
// "France Inter" 2 through its second word, and "Winter" 3. `forme` must come from
// nettoyerRecherche, or the comparisons would be between unlike texts.
int AnnuaireRadio::scoreNom(const QString& nom, const QString& forme) {
    const QString n = nettoyerRecherche(nom);
    if (n == forme)
        return 0;
    if (n.startsWith(forme))
        return 1;
    // The words are needed here, and the search form has lost the limits between them. Wide
    // characters can stay, since each word is put through nettoyerRecherche in turn.
    const QString plie = plier(nom, false);
    QString mot;
    bool trouve = false;
    auto finirMot = [&] {
        if (!mot.isEmpty() && nettoyerRecherche(mot).startsWith(forme))
            trouve = true;
        mot.clear();
    };
    // A word is a run of letters and numbers; a space, an apostrophe or a hyphen ends it.
    pourChaqueScalaire(plie, [&](UChar32 c) {
        if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK))
            ajouterScalaire(mot, c);
        else
            finirMot();
    });
    // The last word has no sign after it and must be closed here.
    finirMot();
    return trouve ? 2 : 3;
}

QList<StationRadio> AnnuaireRadio::classerResultats(QList<StationClassee> paires, const QString& forme) {
    // Holds what the sort needs; `rang` is the station's place in `paires`, so the heavy stations
    // stay put.
    struct Notee {
        qsizetype rang;
        int score;
        bool francaise;
    };
    // Offline, every station of both caches may match: the names are scored side by side.
    std::vector<Notee> notes(size_t(paires.size()));
    pourChaqueIndice(paires.size(), [&](qsizetype i) {
        const StationRadio& station = paires.at(i).station;
        notes[size_t(i)] = {i, scoreNom(station.nom, forme),
                            station.pays && station.pays->toUpper() == QLatin1String("FR")};
    });
    // The match on the name counts first, then French stations before others, then clicks. What is
    // still equal keeps the order received.
    std::stable_sort(notes.begin(), notes.end(), [&](const Notee& a, const Notee& b) {
        if (a.score != b.score)
            return a.score < b.score;
        if (a.francaise != b.francaise)
            return a.francaise;
        return paires[a.rang].clics > paires[b.rang].clics;
    });
    QSet<QString> noms;
    QSet<QString> adresses;
    QList<StationRadio> resultat;
    for (const Notee& note : notes) {
        // Tested before adding, so the list ends at 100 and duplicates do not use up places.
        if (resultat.size() >= 100)
            break;
        const StationRadio& station = paires[note.rang].station;
        // Namesakes in different countries are both kept, unlike in dedoublonner, which goes by
        // the name alone. The bar cannot occur in the search form, which holds only letters, marks
        // and numbers, so two different pairs do not give the same key.
        const QString cleNom =
            nettoyerRecherche(station.nom) + QLatin1Char('|') + station.pays.value_or(QString()).toUpper();
        if (noms.contains(cleNom))
            continue;
        // Recorded before the stream test: a station dropped because its stream is already listed
        // still bars later ones of the same name and country.
        noms.insert(cleNom);
        const QString cle = cleAdresse(station.adresse);
        if (adresses.contains(cle))
            continue;
        adresses.insert(cle);
        resultat.append(station);
    }
    return resultat;
}

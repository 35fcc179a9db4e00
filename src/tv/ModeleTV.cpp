/*
 * Converts the channel choice to and from its stored form, and supplies the text helpers that
 * channel matching and typed days rely on. `ChoixTV::valeur` and `choixDepuisValeur` are inverses
 * built on `valeurOperateur`, and the settings functions go through them. `plierTexte` is the base
 * of name comparison: `normaliserNomChaine` filters its result down to letters and numbers. The
 * other helpers work on their argument alone and share no state.
 */
#include "tv/ModeleTV.h"

#include "app/Graphemes.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"

#include <QSettings>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

// These words are stored in the settings and are also part of line-up file names and addresses, so
// changing one loses saved choices and breaks those lookups.
QString valeurOperateur(OperateurTV operateur) {
    switch (operateur) {
    case OperateurTV::free:
        return QStringLiteral("free");
    case OperateurTV::orange:
        return QStringLiteral("orange");
    case OperateurTV::sfr:
        return QStringLiteral("sfr");
    case OperateurTV::bouygues:
        return QStringLiteral("bouygues");
    }
    return {};
}

QString libelle(OperateurTV operateur) {
    switch (operateur) {
    case OperateurTV::free:
        return traduire("Free (Freebox)", {});
    case OperateurTV::orange:
        return traduire("Orange (Livebox)", {});
    case OperateurTV::sfr:
        return traduire("SFR (box SFR)", {});
    case OperateurTV::bouygues:
        return traduire("Bouygues Telecom (Bbox)", {});
    }
    return {};
}

QString cleConfiguration(OperateurTV operateur) {
    // Only this key differs for `free`: its channel list is `channels_oqee.json`, while its
    // line-up stays `numeros-free.txt`.
    return operateur == OperateurTV::free ? QStringLiteral("oqee") : valeurOperateur(operateur);
}

QString ChoixTV::valeur() const {
    return m_operateur ? valeurOperateur(*m_operateur) : QStringLiteral("tnt");
}

QString ChoixTV::descriptionChaines() const {
    if (!m_operateur)
        return traduire("chaînes de la TNT", {});
    return traduire("chaînes de %@", {libelle(*m_operateur)});
}

std::optional<ChoixTV> choixDepuisValeur(const QString& valeur) {
    if (valeur == QLatin1String("tnt"))
        return ChoixTV::tnt();
    // Comparing with `valeurOperateur` itself keeps reading and writing in step. The match is
    // case-sensitive: "Free" gives none.
    for (OperateurTV operateur : kOperateursTV)
        if (valeur == valeurOperateur(operateur))
            return ChoixTV::fournisseur(operateur);
    return std::nullopt;
}

std::optional<ChoixTV> choixEnregistre() {
    const auto reglages = Dossiers::reglages();
    // A setting never written and a stored value that is not recognised both give none.
    if (!reglages->contains(ChoixTV::cle()))
        return std::nullopt;
    return choixDepuisValeur(reglages->value(ChoixTV::cle()).toString());
}

void enregistrerChoix(const ChoixTV& choix) {
    Dossiers::reglages()->setValue(ChoixTV::cle(), choix.valeur());
}

QString plierTexte(const QString& texte) {
    bool ascii = true;
    for (QChar c : texte)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    // Pure ASCII has no marks to remove, so plain lower case is enough and ICU is not called.
    if (ascii)
        return texte.toLower();
    UErrorCode statut = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be deleted.
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(statut);
    icu::UnicodeString minuscules(reinterpret_cast<const char16_t*>(texte.utf16()), int32_t(texte.size()));
    minuscules.toLower(icu::Locale("fr", "FR"));
    icu::UnicodeString decompose = U_SUCCESS(statut) ? nfd->normalize(minuscules, statut) : minuscules;
    // If decomposition fails, the text is still lower-cased but keeps its accents.
    if (U_FAILURE(statut))
        decompose = minuscules;
    QString plie;
    plie.reserve(decompose.length());
    for (int32_t i = 0; i < decompose.length();) {
        const UChar32 point = decompose.char32At(i);
        i += U16_LENGTH(point);
        // Decomposition has split "é" into "e" and a combining accent, and the accent is skipped
        // here. A letter such as "œ" has no canonical decomposition and stays as it is.
        if (U_GET_GC_MASK(point) & U_GC_M_MASK)
            continue;
        plie.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1));
    }
    return plie;
}

bool estLettreOuChiffre(char32_t point) {
    if (point < 0x80)
        return (point >= 'a' && point <= 'z') || (point >= 'A' && point <= 'Z') || (point >= '0' && point <= '9');
    return U_GET_GC_MASK(UChar32(point)) & (U_GC_L_MASK | U_GC_N_MASK);
}

QString normaliserNomChaine(const QString& nom) {
    const QString plie = plierTexte(nom);
    QString cle;
    cle.reserve(plie.size());
    for (qsizetype i = 0; i < plie.size();) {
        // A surrogate pair is judged as one character. A lone surrogate is neither letter nor
        // number, so it is dropped.
        const bool paire = plie[i].isHighSurrogate() && i + 1 < plie.size() && plie[i + 1].isLowSurrogate();
        const char32_t point = paire ? QChar::surrogateToUcs4(plie[i], plie[i + 1]) : plie[i].unicode();
        if (estLettreOuChiffre(point))
            cle.append(plie.mid(i, paire ? 2 : 1));
        i += paire ? 2 : 1;
    }
    return cle;
}

QStringList decouperMots(const QString& texte, int maxCoupes, bool sansVides) {
    QStringList pieces;
    qsizetype debut = 0;
    int coupes = 0;
    const qsizetype n = texte.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A limit of 0 makes no cut at all. With a limit of 1, "a  b c" gives "a" and then "b c".
        if (maxCoupes >= 0 && coupes >= maxCoupes)
            break;
        if (!texte.at(i).isSpace())
            continue;
        // When empty pieces are unwanted, the second blank of a run adds no piece and does not
        // count towards the limit.
        if (!sansVides || i > debut) {
            pieces.append(texte.mid(debut, i - debut));
            ++coupes;
        }
        debut = i + 1;
    }
    // When empty pieces are kept, a text ending in a blank gives a last empty piece: "a " gives
    // "a" and "".
    if (!sansVides || debut < n) {
        // With a cut limit reached, the remainder stays whole (leading blanks dropped when empty
        // pieces are not wanted).
        qsizetype depart = debut;
        if (sansVides)
            while (depart < n && texte.at(depart).isSpace())
                ++depart;
        if (!sansVides || depart < n)
            pieces.append(texte.mid(depart));
    }
    return pieces;
}

QString replierBlancs(const QString& texte) {
    // Written in place, never longer than the text: every description of a listing goes
    // through here, and appending a character at a time cost more than reading the XML.
    QString resultat(texte.size(), Qt::Uninitialized);
    QChar* const debut = resultat.data();
    QChar* sortie = debut;
    bool blanc = false;
    for (QChar c : texte) {
        if (c.isSpace()) {
            blanc = true;
            continue;
        }
        // The space is written only once another character follows, which drops trailing blanks;
        // the pointer test drops leading ones. Each space written replaces at least one blank
        // read, so the output cannot overrun the buffer.
        if (blanc && sortie != debut)
            *sortie++ = QLatin1Char(' ');
        blanc = false;
        *sortie++ = c;
    }
    resultat.truncate(sortie - debut);
    return resultat;
}

qsizetype longueurPercue(QStringView texte) {
    Graphemes graphemes(texte);
    qsizetype compte = 0;
    // The loop ends only if `fin(i)` always lies beyond `i`.
    for (qsizetype i = 0; i < texte.size(); i = graphemes.fin(i))
        ++compte;
    return compte;
}

/*
 * Builds the channel list offered to the user and shortens programme descriptions.
 * `construireChaines` drops channels that have no programmes or an excluded name, gives each
 * remaining one a key, keeps the better of two that share a key, then sorts. Recognition rests on
 * `cleNom`, whose result is compared exactly with the alias table, so both must stay in the same
 * normalised form. The summaries are a separate path: sentences are added one by one through an
 * ICU iterator kept per thread, then the text is cut if it is still too long.
 */
#include "tv/ConstructeurChaines.h"

#include "app/BlancsHorizontaux.h"
#include "app/Graphemes.h"
#include "app/Langue.h"
#include "tv/NumerosOperateurs.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace ConstructeurChaines {

namespace {
struct AliasTNT {
    int numero;
    std::initializer_list<const char*> alias;
};

// Aliases must be spelled as `cleNom` returns them, because the comparison is exact: "France 2",
// with its capital and space, would not match the key "france2". Rows are scanned from the top, so
// an alias listed twice would give the number of its first row.
const AliasTNT kAliasTNT[] = {
    {1, {"tf1"}},
    {2, {"france2"}},
    {3, {"france3"}},
    {4, {"france4"}},
    {5, {"france5"}},
    {6, {"m6"}},
    {7, {"arte"}},
    {8,
     {"lcp", "publicsenat", "lcppublicsenat", "lcpan", "lcpassembleenationale", "lcpassembleenationalepublicsenat",
      "lachaineparlementaire"}},
    {9, {"w9"}},
    {10, {"tmc"}},
    {11, {"tfx"}},
    {12, {"gulli"}},
    {13, {"bfmtv"}},
    {14, {"cnews"}},
    {15, {"lci"}},
    {16, {"franceinfo"}},
    {17, {"cstar"}},
    {18, {"t18"}},
    {19, {"novo19", "novo"}},
    {20, {"tf1seriesfilms"}},
    {21, {"lequipe", "lequipe21", "lequipetv"}},
    {22, {"6ter"}},
    {23, {"rmcstory"}},
    {24, {"rmcdecouverte"}},
    {25, {"rmclife"}},
    {26, {"parispremiere"}},
};

const char* const kPrefixesExclus[] = {"france3", "france1ere", "la1ere", "nrjhits"};

// Wraps the string's own UTF-16 buffer without copying it, so the result is valid only while
// `texte` lives unchanged. The `false` tells ICU not to count on a terminating zero.
icu::UnicodeString alias(const QString& texte) {
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(texte.utf16()), int32_t(texte.size()));
}

// One French sentence iterator per thread: summaries are made on the pool.
icu::BreakIterator* iterateurPhrases() {
    thread_local std::unique_ptr<icu::BreakIterator> iterateur = [] {
        UErrorCode statut = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createSentenceInstance(icu::Locale::getFrance(), statut));
        // A failed creation leaves null, and the thread keeps that null without trying again: the
        // caller has to test the pointer.
        if (U_FAILURE(statut))
            it.reset();
        return it;
    }();
    return iterateur.get();
}

// Appends one sentence to the summary; false once it holds 60 characters or more.
bool etapePhrase(QString& resume, QStringView phrase) {
    const QStringView propre = sansBlancsHorizontaux(phrase);
    if (propre.isEmpty())
        return true;
    if (!resume.isEmpty())
        resume.append(QLatin1Char(' '));
    resume.append(propre);
    // Tested after the append, so the sentence that crosses the limit stays whole: 40 then 50
    // characters give 91 with the space, and the walk stops there.
    return longueurPercue(resume) < 60;
}
} // namespace

QString cleNom(const QString& nom) {
    return NumerosOperateurs::retirerSuffixes(normaliserNomChaine(nom));
}

std::optional<int> numeroTNT(const QString& nom, const QString& identifiant) {
    const QString premiere = cleNom(nom);
    QString seconde;
    const QString minuscule = identifiant.toLower();
    // "TF1.fr" becomes "tf1.fr", whose first piece gives the second key "tf1". With another ending
    // `seconde` stays null and the name alone decides.
    if (minuscule.endsWith(QLatin1String(".fr"))) {
        const QStringList morceaux = minuscule.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (!morceaux.isEmpty())
            seconde = cleNom(morceaux.first());
    }
    for (const AliasTNT& ligne : kAliasTNT)
        for (const char* a : ligne.alias) {
            const QLatin1String cle(a);
            // Both keys are tried on each row, so the earlier row wins, not the name: keys "arte"
            // (row 7) and "france5" (row 5) give 5.
            if (premiere == cle || (!seconde.isNull() && seconde == cle))
                return ligne.numero;
        }
    return std::nullopt;
}

bool chaineExclue(const QString& nom, const QString& identifiant) {
    // Must come before the prefixes: the key "france3" matches one of them itself and is saved by
    // its number 3, while "france3alsace" matches no alias and is excluded, unless its identifier
    // gives a number.
    if (numeroTNT(nom, identifiant))
        return false;
    const QString cle = cleNom(nom);
    for (const char* prefixe : kPrefixesExclus)
        if (cle.startsWith(QLatin1String(prefixe)))
            return true;
    return false;
}

QList<ChaineTV> construireChaines(const QHash<QString, QString>& chaines, const QHash<QString, int>& comptes,
                                  const ChoixTV& choix, const QSet<QString>& listeOperateur) {
    NumerosOperateurs::Numeros numeros;
    if (choix.operateur())
        numeros = NumerosOperateurs::numerosPour(*choix.operateur());

    // One entry per key: 'n' and a number for a numbered channel, 't' and a number for one
    // recognised but left without a number, or the bare name key. With the TNT choice, "TF1" and
    // "TF1 HD" thus meet on "n1".
    QHash<QString, ChaineTV> parCle;
    for (auto it = chaines.constBegin(); it != chaines.constEnd(); ++it) {
        const QString& identifiant = it.key();
        const QString& nom = it.value();
        const int compte = comptes.value(identifiant, 0);
        if (compte <= 0 || chaineExclue(nom, identifiant))
            continue;
        const std::optional<int> tnt = numeroTNT(nom, identifiant);
        QString cle;
        std::optional<int> numero;
        if (choix.estTNT()) {
            if (!tnt)
                continue;
            cle = QLatin1Char('n') + QString::number(*tnt);
            numero = tnt;
        } else {
            // The operator's number goes before the TNT one. Failing that, TNT numbers up to 25
            // are kept as they are, 26 enters the list unnumbered, and an unrecognised channel
            // needs its identifier in `listeOperateur`.
            const std::optional<int> operateur = NumerosOperateurs::numeroChaine(nom, identifiant, numeros);
            if (operateur) {
                cle = QLatin1Char('n') + QString::number(*operateur);
                numero = operateur;
            } else if (tnt && *tnt < 26) {
                cle = QLatin1Char('n') + QString::number(*tnt);
                numero = tnt;
            } else if (tnt) {
                cle = QLatin1Char('t') + QString::number(*tnt);
            } else if (!listeOperateur.isEmpty() && listeOperateur.contains(identifiant)) {
                cle = cleNom(nom);
            } else {
                continue;
            }
        }
        auto tenue = parCle.find(cle);
        if (tenue == parCle.end()) {
            parCle.insert(cle, ChaineTV{identifiant, nom, numero});
            continue;
        }
        const int compteTenu = comptes.value(tenue->identifiant, 0);
        // The channel with more programmes replaces the one held; at equal counts the shorter name
        // does, so "TF1" takes the place of "TF1 HD".
        if (compte > compteTenu || (compte == compteTenu && longueurPercue(nom) < longueurPercue(tenue->nom)))
            *tenue = ChaineTV{identifiant, nom, numero};
    }

    QList<ChaineTV> numerotees, autres;
    for (const ChaineTV& chaine : std::as_const(parCle))
        (chaine.numero ? numerotees : autres).append(chaine);
    std::stable_sort(numerotees.begin(), numerotees.end(),
                     [](const ChaineTV& a, const ChaineTV& b) { return *a.numero < *b.numero; });

    // Names compare as the user reads them: accents and case ignored, digit runs as numbers.
    UErrorCode statut = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collateur(
        icu::Collator::createInstance(icu::Locale(localeCourante().name().toUtf8().constData()), statut));
    if (U_SUCCESS(statut) && collateur) {
        collateur->setStrength(icu::Collator::PRIMARY);
        collateur->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, statut);
        std::stable_sort(autres.begin(), autres.end(), [&collateur](const ChaineTV& a, const ChaineTV& b) {
            UErrorCode s = U_ZERO_ERROR;
            return collateur->compare(alias(a.nom), alias(b.nom), s) == UCOL_LESS;
        });
    } else {
        std::stable_sort(autres.begin(), autres.end(), [](const ChaineTV& a, const ChaineTV& b) {
            return a.nom.compare(b.nom, Qt::CaseInsensitive) < 0;
        });
    }
    return numerotees + autres;
}

std::optional<QString> resumeCourt(const QString& description) {
    return resumeCourtDeReplie(replierBlancs(description));
}

std::optional<QString> resumeCourtDeReplie(const QString& replie) {
    if (replie.isEmpty())
        return std::nullopt;

    QString resume;
    icu::BreakIterator* phrases = iterateurPhrases();
    if (phrases) {
        const icu::UnicodeString texte = alias(replie);
        phrases->setText(texte);
        // Each sentence runs from one boundary to the next: "Bonjour. Au revoir." has boundaries
        // 0, 9 and 19, hence the pieces 0-9 and 9-19, trimmed before they are joined.
        int32_t debut = phrases->first();
        for (int32_t fin = phrases->next(); fin != icu::BreakIterator::DONE; debut = fin, fin = phrases->next())
            if (!etapePhrase(resume, QStringView(replie).mid(debut, fin - debut)))
                break;
        // The iterator must not keep pointing at this call's text.
        phrases->setText(icu::UnicodeString());
    }
    // Reached without an iterator, or when no piece held any text: the whole description then goes
    // through the length limit below.
    if (resume.isEmpty())
        resume = replie;

    if (longueurPercue(resume) > 200) {
        Graphemes graphemes(resume);
        qsizetype fin = 0;
        for (int n = 0; n < 200; ++n)
            fin = graphemes.fin(fin);
        QString coupe = resume.left(fin);
        // Drops the word the cut may have split: "Le chat, noi" goes back to "Le chat,", and the
        // trimming below makes it "Le chat…". Text without a space keeps the hard cut.
        const qsizetype espace = coupe.lastIndexOf(QLatin1Char(' '));
        if (espace >= 0)
            coupe.truncate(espace);
        const QLatin1String aRetirer(" ,;:-");
        qsizetype d = 0, f = coupe.size();
        while (d < f && aRetirer.contains(coupe[d]))
            ++d;
        while (f > d && aRetirer.contains(coupe[f - 1]))
            --f;
        resume = coupe.mid(d, f - d) + QChar(0x2026);
    }
    return resume;
}

} // namespace ConstructeurChaines

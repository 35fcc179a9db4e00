/*
 * Turns the calculator's numbers into text, its expressions into spoken words, and typed lines
 * into complete calculations. formater() chooses between plain decimals and a power of ten, and
 * leaves the digits to formaterDecimal(), which keeps one ICU formatter per thread. preparer()
 * uses formater() to put the last result in front of a line that starts with an operator.
 * texteParle() replaces signs with translated words, and the remaining functions supply labels and
 * help texts.
 */
#include "calculator/FormatCalcul.h"

#include "app/Traduction.h"
#include "app/Graphemes.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>

#include <cmath>
#include <memory>
#include <optional>

namespace FormatCalcul {

namespace {

// Returns null when ICU gives no decimal formatter; formaterDecimal() then falls back on Qt.
std::unique_ptr<icu::DecimalFormat> creerFormateur() {
    UErrorCode statut = U_ZERO_ERROR;
    const icu::Locale francais("fr", "FR");
    std::unique_ptr<icu::NumberFormat> base(icu::NumberFormat::createInstance(francais, UNUM_DECIMAL, statut));
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(base.get());
    if (U_FAILURE(statut) || !decimal)
        return nullptr;
    // Released only once the cast has succeeded: until then `base` still owns the object and
    // deletes it on the early return.
    base.release();
    std::unique_ptr<icu::DecimalFormat> formateur(decimal);
    icu::DecimalFormatSymbols symboles(*formateur->getDecimalFormatSymbols());
    // A hyphen-minus, so that the written result can be typed back and read by any editor.
    symboles.setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol, icu::UnicodeString(u"-"));
    formateur->setDecimalFormatSymbols(symboles);
    // Without group separators a result stays one unbroken number: 12345,5 and not 12 345,5.
    formateur->setGroupingUsed(false);
    formateur->setSignificantDigitsUsed(true);
    formateur->setMinimumSignificantDigits(1);
    // Twelve digits hide binary rounding noise: 0.1 + 0.2 is written 0,3. The minimum of one adds
    // no trailing zeros.
    formateur->setMaximumSignificantDigits(12);
    formateur->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
    return formateur;
}

// The signs that carry on from the last result. Minus is left out, because a line such as "-5 + 2"
// may start with a negative number.
bool estSuite(char16_t c) {
    switch (c) {
    case u'+':
    case u'*':
    case u'/':
    case u'^':
    case u'\u00D7':
    case u'\u00F7':
    case u':':
    case u'\u00B7':
        return true;
    default:
        return false;
    }
}

// The word of a sign, or nothing for a character that is read as it is.
const char* motDuSigne(char16_t c) {
    switch (signeCanonique(c)) {
    case u'+':
        return cleTraduction(" plus ");
    case u'-':
        return cleTraduction(" moins ");
    case u'*':
        return cleTraduction(" fois ");
    case u'/':
        return cleTraduction(" divisé par ");
    case u'^':
        return cleTraduction(" puissance ");
    case u'%':
        return cleTraduction(" pour cent ");
    case u'!':
        return cleTraduction(" factorielle ");
    case u'\u221A':
        return cleTraduction(" racine de ");
    case u'(':
        return cleTraduction(" ouvrir parenthèse ");
    case u')':
        return cleTraduction(" fermer parenthèse ");
    case u'\u00B2':
        return cleTraduction(" au carré ");
    case u'\u00B3':
        return cleTraduction(" au cube ");
    case u'\u03C0':
        return cleTraduction(" pi ");
    case u'=':
        return cleTraduction(" égale ");
    default:
        return nullptr;
    }
}

// A pasted line break must not split a record of the day file: every line-break character
// becomes one blank (CR LF counts as one).
QString sansSautsDeLigne(QString texte) {
    // Before the loop, which would turn the pair into two blanks.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : texte) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return texte;
}

} // namespace

QString formaterDecimal(double x) {
    // Made at the thread's first call and kept; a failed creation is not tried again on that
    // thread.
    static thread_local std::unique_ptr<icu::DecimalFormat> formateur = creerFormateur();
    if (formateur) {
        icu::UnicodeString sortie;
        formateur->format(x, sortie);
        if (!sortie.isEmpty())
            return QString(reinterpret_cast<const QChar*>(sortie.getBuffer()), sortie.length());
    }
    // Seventeen significant digits are enough to read the same double back.
    return QString::number(x, 'g', 17);
}

QString formater(double x) {
    // Also catches negative zero, and keeps zero away from the logarithm below.
    if (x == 0)
        return QStringLiteral("0");
    const double absolu = std::fabs(x);
    if (absolu >= 1e-9 && absolu < 1e15)
        return formaterDecimal(x);
    // For 2.5e-10 the logarithm is about -9.6, so the exponent is -10, the mantissa 2.5 and the
    // text "2,5 × 10^-10".
    int exposant = int(std::floor(std::log10(absolu)));
    double puissance = std::pow(10.0, exposant);
    double mantisse;
    if (std::isnormal(puissance)) {
        mantisse = x / puissance;
    } else {
        // Near the ends of the double range 10^e itself is not representable: divide twice.
        const int moitie = exposant / 2;
        // For 5e-320 the exponent is -320 and `moitie` -160: both divisions are by 1e-160, an
        // ordinary double.
        mantisse = x / std::pow(10.0, moitie) / std::pow(10.0, exposant - moitie);
    }
    mantisse = std::round(mantisse * 1e10) / 1e10;
    // Rounding to ten decimals can reach 10: 9.99999999996e20 has the mantissa 9.99999999996,
    // which becomes 10 and is rewritten as 1 × 10^21.
    if (std::fabs(mantisse) >= 10) {
        exposant += 1;
        mantisse /= 10;
    }
    return formaterDecimal(mantisse) + QStringLiteral(" \u00D7 10^") + QString::number(exposant);
}

QString texteParle(const QString& texte) {
    QString mots;
    mots.reserve(texte.size() * 2);
    Graphemes graphemes(texte);
    for (qsizetype i = 0; i < texte.size();) {
        const qsizetype fin = graphemes.fin(i);
        // Only a sign standing alone is replaced; one joined to a combining mark is a longer
        // grapheme and is copied whole.
        const char* mot = fin == i + 1 ? motDuSigne(texte[i].unicode()) : nullptr;
        if (mot)
            mots += traduire(TexteTraduit(mot));
        else
            mots += QStringView(texte).mid(i, fin - i);
        i = fin;
    }
    // The words carry their own blanks, so doubled ones are merged here: "2+3" and "2 + 3" both
    // give "2 plus 3".
    return mots.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

CalculPrepare preparer(const QString& saisie, const MoteurCalcul& moteur) {
    const QString t = sansSautsDeLigne(saisie.trimmed());
    if (moteur.dernierResultat && !t.isEmpty()) {
        Graphemes graphemes(t);
        // With a last result of 12, "+ 5" gives the two texts "rés + 5" and "12 + 5". Without a
        // last result, or with another first character, both texts are the line itself.
        if (graphemes.fin(0) == 1 && estSuite(t[0].unicode()))
            return {QStringLiteral("rés ") + t, formater(*moteur.dernierResultat) + QLatin1Char(' ') + t};
    }
    return {t, t};
}

QString libelleMode(ModeCalcul mode) {
    return mode == ModeCalcul::scientifique ? traduire("scientifique") : traduire("classique");
}

QString libelleAngle(UniteAngle angle) {
    return angle == UniteAngle::radians ? traduire("radians") : traduire("degrés");
}

// Returns the translation key, not the translated text; aideClassique() translates it.
const char* cleAideClassique() {
    return cleTraduction("Mode classique\n"
                         "Plus : +    Moins : -    Fois : * ou x    Divisé : / ou deux points\n"
                         "Pour cent : %, par exemple 200 + 10% donne 220\n"
                         "Puissance : ^, par exemple 2^10\n"
                         "Parenthèses : ( et )\n"
                         "Décimales : virgule ou point, par exemple 3,5\n"
                         "Commencer par +, *, / ou ^ reprend le dernier résultat.\n"
                         "« rés » désigne le dernier résultat, par exemple rés - 5.");
}

QString aideClassique() {
    // Translated at the first call and then kept, so the language has to be settled before it.
    static const QString texte = traduire(cleAideClassique());
    return texte;
}

QString aideScientifique() {
    static const QString texte = traduire("Mode scientifique, en plus du mode classique\n"
                                          "Racine carrée : racine 16, ou racine(16)\n"
                                          "Racine cubique : racinecubique 27\n"
                                          "Trigonométrie : sin, cos, tan, et arcsin, arccos, arctan\n"
                                          "Hyperboliques : sinh, cosh, tanh\n"
                                          "Logarithmes : ln (népérien), log (base 10), log2\n"
                                          "Exponentielle : exp\n"
                                          "Valeur absolue : abs    Inverse : inv\n"
                                          "Factorielle : 5!\n"
                                          "Constantes : pi et e\n"
                                          "Multiplication implicite : 2pi, 3(4+1)\n"
                                          "Angles en degrés ou en radians : Commande D");
    return texte;
}

} // namespace FormatCalcul

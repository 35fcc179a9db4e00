/*
 * Computes the value of one typed line in a single pass: evaluer opens a token reader, then
 * lireSomme, lireTerme, lireUnaire, lirePostfixe and lirePrimaire call one another, from the
 * loosest binding to the tightest, each consuming its tokens and returning a number. Several of
 * them also return a flag saying the value was written as a percentage, which lireSomme needs to
 * compute "200+10%". The mode, the angle unit and the last result are read during the parse, and
 * only a line that succeeds replaces the last result. Any fault leaves by exception, so no reader
 * has to test for failure.
 */
#include "calculator/MoteurCalcul.h"

#include "app/Traduction.h"

#include <cmath>

namespace {

// Being noreturn, it may end a branch of a function that returns a value, as in lirePrimaire, with
// no break or return after it.
[[noreturn]] void echouer(const TexteTraduit& texte) {
    throw ErreurCalcul{traduire(texte)};
}

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;
// One degree in radians, pi / 180: appliquer multiplies by it to enter a sine and divides by it to
// leave an arc sine.
constexpr double kDegre = 0.017453292519943295;

// Keeps the parser's nesting count exact whichever way a level is left.
struct Niveau {
    int& profondeur;
    explicit Niveau(int& p) : profondeur(p) {
        // Level 200 is accepted and level 201 refused. When this throws, the destructor does not
        // run and the count stays one too high, which does no harm: the count belongs to the
        // EtatAnalyse local to evaluer, gone with the same exception.
        if (++profondeur > MoteurCalcul::kProfondeurMax)
            echouer(TexteTraduit(
                "Calcul trop imbriqué : trop de parenthèses, de signes ou de fonctions les uns dans les autres."));
    }
    ~Niveau() { --profondeur; }
    // A copy would lower the count a second time when destroyed.
    Niveau(const Niveau&) = delete;
    Niveau& operator=(const Niveau&) = delete;
};

double puissance(double base, double exposant) {
    const double valeur = std::pow(base, exposant);
    // An infinity has to be stopped here: in "1/10^400" the division would turn it into 0, which
    // the final check in evaluer would accept.
    if (std::isinf(valeur))
        echouer(TexteTraduit("Résultat trop grand."));
    // std::pow gives NaN for a negative base with a fractional exponent, as in (-8)^0.5.
    if (std::isnan(valeur))
        echouer(TexteTraduit("Puissance impossible à calculer."));
    return valeur;
}

// Only * / ^ ! and % arrive from lirePrimaire, because lireUnaire has already consumed any + or -
// placed in front of an operand.
QString motDuSigne(char16_t signe) {
    switch (signe) {
    case u'*':
        return traduire("fois");
    case u'/':
        return traduire("divisé");
    case u'^':
        return traduire("puissance");
    case u'!':
        return traduire("factorielle");
    case u'%':
        return traduire("pour cent");
    default:
        return QString(QChar(signe));
    }
}

struct NomFonction {
    const char* nom;
    FonctionCalcul fonction;
};

// Names are compared exactly, so they must be in lower case here. lireNom tests the last-result
// words, "pi" and "e" before this table; an entry with one of those names would never be reached.
constexpr NomFonction kNomsFonctions[] = {
    {"sin", FonctionCalcul::sinus},           {"cos", FonctionCalcul::cosinus},
    {"tan", FonctionCalcul::tangente},        {"tg", FonctionCalcul::tangente},
    {"asin", FonctionCalcul::arcSinus},       {"arcsin", FonctionCalcul::arcSinus},
    {"acos", FonctionCalcul::arcCosinus},     {"arccos", FonctionCalcul::arcCosinus},
    {"atan", FonctionCalcul::arcTangente},    {"arctan", FonctionCalcul::arcTangente},
    {"arctg", FonctionCalcul::arcTangente},   {"sinh", FonctionCalcul::sinusH},
    {"cosh", FonctionCalcul::cosinusH},       {"tanh", FonctionCalcul::tangenteH},
    {"ln", FonctionCalcul::logNeperien},      {"log", FonctionCalcul::logDecimal},
    {"log10", FonctionCalcul::logDecimal},    {"log2", FonctionCalcul::logBinaire},
    {"exp", FonctionCalcul::exponentielle},   {"sqrt", FonctionCalcul::racineCarree},
    {"racine", FonctionCalcul::racineCarree}, {"rac", FonctionCalcul::racineCarree},
    {"cbrt", FonctionCalcul::racineCubique},  {"racinecubique", FonctionCalcul::racineCubique},
    {"abs", FonctionCalcul::valeurAbsolue},   {"fact", FonctionCalcul::fact},
    {"factorielle", FonctionCalcul::fact},    {"inv", FonctionCalcul::inverse},
    {"inverse", FonctionCalcul::inverse},
};

} // namespace

// These texts are stored in the settings and compared when read back, so they are not translated:
// changing one makes the choices already saved unrecognised.
QString texteMode(ModeCalcul mode) {
    return mode == ModeCalcul::scientifique ? QStringLiteral("scientifique") : QStringLiteral("classique");
}

QString texteAngle(UniteAngle angle) {
    return angle == UniteAngle::radians ? QStringLiteral("radians") : QStringLiteral("degres");
}

double factorielle(double x) {
    // Written as a negation so that NaN is refused too. 3.5 fails the second test, its floor being
    // 3.
    if (!(x >= 0) || x != std::floor(x))
        echouer(TexteTraduit("La factorielle ne s'applique qu'aux nombres entiers positifs."));
    // 170! is about 7.3e306 and still fits in a double; 171! would overflow to infinity.
    if (x > 170)
        echouer(TexteTraduit("Factorielle trop grande : 170 au maximum."));
    // For 0 and 1 the loop does not run and the result is 1; for 5 it multiplies 2, 3, 4 and 5
    // into 120.
    double produit = 1;
    for (double facteur = 2; facteur <= x; facteur += 1)
        produit *= facteur;
    return produit;
}

// Explains why lireSomme stopped before the end. In "(2)3" a number directly after a bracket is
// not an implied product, so 3 is left over and a sign is reported missing.
QString MoteurCalcul::diagnosticReste(const Jeton* reste) {
    if (reste) {
        if (reste->genre == Jeton::Genre::nombre)
            return traduire("Il manque un signe entre deux nombres.");
        if (reste->genre == Jeton::Genre::fermante)
            return traduire("Parenthèse fermante en trop.");
    }
    return traduire("Calcul mal formé.");
}

std::optional<FonctionCalcul> MoteurCalcul::fonctionNommee(const QString& mot) {
    for (const auto& entree : kNomsFonctions)
        if (mot == QLatin1String(entree.nom))
            return entree.fonction;
    return std::nullopt;
}

// The subject is an already translated phrase that starts the sentence, such as the one lireNom
// builds around a function name.
void MoteurCalcul::exigerScientifique(const QString& sujet) const {
    if (mode != ModeCalcul::scientifique)
        echouer(TexteTraduit("%@ n'existe qu'en mode scientifique. Commande T pour changer de mode.", {sujet}));
}

double MoteurCalcul::appliquer(FonctionCalcul fonction, double x) const {
    // Converts the user's unit to radians: sin 30 in degrees computes sin(0.5236) = 0.5, and
    // arctan 1 gives 0.7854 / kDegre = 45.
    const double k = angle == UniteAngle::radians ? 1.0 : kDegre;
    // The sine of 180 degrees comes out near 1.2e-16 because pi is not exact in a double; anything
    // smaller than 1e-12 is brought to a plain 0.
    const auto arrondi = [](double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; };
    switch (fonction) {
    case FonctionCalcul::sinus:
        return arrondi(std::sin(x * k));
    case FonctionCalcul::cosinus:
        return arrondi(std::cos(x * k));
    case FonctionCalcul::tangente: {
        const double w = std::cos(x * k);
        // The cosine of 90 degrees is tiny but not zero, so it is compared with a threshold; an
        // exact test would let a huge false tangent through.
        if (std::fabs(w) < 1e-12)
            echouer(TexteTraduit("La tangente n'est pas définie pour cet angle."));
        return arrondi(std::sin(x * k) / w);
    }
    case FonctionCalcul::arcSinus:
        if (!(std::fabs(x) <= 1))
            echouer(TexteTraduit("L'arc sinus demande un nombre entre moins 1 et 1."));
        return std::asin(x) / k;
    case FonctionCalcul::arcCosinus:
        if (!(std::fabs(x) <= 1))
            echouer(TexteTraduit("L'arc cosinus demande un nombre entre moins 1 et 1."));
        return std::acos(x) / k;
    case FonctionCalcul::arcTangente:
        return std::atan(x) / k;
    case FonctionCalcul::sinusH:
        return std::sinh(x);
    case FonctionCalcul::cosinusH:
        return std::cosh(x);
    case FonctionCalcul::tangenteH:
        return std::tanh(x);
    case FonctionCalcul::logNeperien:
    case FonctionCalcul::logDecimal:
    case FonctionCalcul::logBinaire:
        if (!(x > 0))
            echouer(TexteTraduit("Le logarithme demande un nombre plus grand que zéro."));
        return fonction == FonctionCalcul::logNeperien  ? std::log(x)
               : fonction == FonctionCalcul::logDecimal ? std::log10(x)
                                                        : std::log2(x);
    case FonctionCalcul::exponentielle:
        return std::exp(x);
    case FonctionCalcul::racineCarree:
        if (!(x >= 0))
            echouer(TexteTraduit("Pas de racine carrée d'un nombre négatif."));
        return std::sqrt(x);
    case FonctionCalcul::racineCubique:
        // Negative numbers are accepted here, unlike for the square root: -8 gives -2.
        return std::cbrt(x);
    case FonctionCalcul::valeurAbsolue:
        return std::fabs(x);
    case FonctionCalcul::fact:
        return factorielle(x);
    case FonctionCalcul::inverse:
        if (x == 0)
            echouer(TexteTraduit("Division par zéro."));
        return 1 / x;
    }
    return x;
}

double MoteurCalcul::evaluer(const QString& texte) {
    // The reader keeps a reference to this string, not a copy, so it must be declared before the
    // reader and outlive it.
    const QString nettoye = texte.trimmed();
    if (nettoye.isEmpty())
        echouer(TexteTraduit("Aucun calcul saisi."));
    // Declared outside the try so that the catch can still use it, and optional because its
    // constructor already reads tokens and may throw before a reader exists.
    std::optional<LecteurJetons> lecteur;
    double valeur = 0;
    try {
        lecteur.emplace(nettoye);
        EtatAnalyse etat{*lecteur};
        if (!etat.suivant())
            echouer(TexteTraduit("Aucun calcul saisi."));
        valeur = lireSomme(etat);
        if (etat.suivant())
            throw ErreurCalcul{diagnosticReste(etat.suivant())};
    } catch (const ErreurCalcul&) {
        // With no reader, the error came from its first tokens and goes out as it is. Otherwise an
        // error met in the rest of the line replaces the parser's, which is rethrown only if the
        // rest reads well.
        if (lecteur)
            lecteur->lireJusquAuBout();
        throw;
    }
    lecteur->lireJusquAuBout();
    // Sums and products are not checked one by one, so an overflow such as 10^308*10 is caught
    // here.
    if (!std::isfinite(valeur))
        echouer(TexteTraduit("Résultat trop grand ou impossible à calculer."));
    if (valeur == 0)
        valeur = 0; // no negative zero
    // Assigned after every check, so a refused line leaves the previous result available to "ans".
    dernierResultat = valeur;
    return valeur;
}

inline bool MoteurCalcul::lireNombreSeul(EtatAnalyse& etat, double& valeur) {
    const Jeton* jeton = etat.suivant();
    // The longer path would count two levels, one in lireUnaire and one for the number. If they
    // would pass the limit, the number is left unread so that path raises the nesting error.
    if (!jeton || jeton->genre != Jeton::Genre::nombre || etat.profondeur + 2 > kProfondeurMax)
        return false;
    if (const Jeton* apres = etat.lecteur.apres()) {
        // A word or an opening bracket after the number means an implied product, as in "2(3)"; *
        // / ^ ! and % bind tighter than a sum. In each case the number is only part of the term.
        const bool lie = apres->genre == Jeton::Genre::nom || apres->genre == Jeton::Genre::ouvrante ||
                         (apres->genre == Jeton::Genre::operateur && apres->signe != u'+' && apres->signe != u'-');
        if (lie)
            return false;
    }
    valeur = jeton->valeur;
    // The value is copied first because the token is valid only until this call.
    etat.avancer();
    return true;
}

double MoteurCalcul::lireSomme(EtatAnalyse& etat) {
    const auto terme = [&]() -> std::pair<double, bool> {
        double valeur = 0;
        if (lireNombreSeul(etat, valeur))
            return {valeur, false};
        return lireTerme(etat);
    };
    // The first term's percent flag is dropped, there being no total yet to apply it to: "10%+5"
    // is 0.1 + 5 = 5.1.
    double resultat = terme().first;
    for (char16_t signe = etat.signeSuivant(); signe == u'+' || signe == u'-'; signe = etat.signeSuivant()) {
        const bool plus = signe == u'+';
        etat.avancer();
        const auto [valeur, pourCent] = terme();
        // A percentage is taken of the whole running total: "200+10%" gives 200 * 1.1 = 220, and
        // "100+50-10%" gives 150 * 0.9 = 135.
        if (pourCent)
            resultat *= plus ? 1 + valeur : 1 - valeur;
        else
            resultat = plus ? resultat + valeur : resultat - valeur;
    }
    return resultat;
}

// The flag stays true only when the term is a single percentage. In "200+10%*2" the product clears
// it, so 0.2 is simply added and the result is 200.2.
std::pair<double, bool> MoteurCalcul::lireTerme(EtatAnalyse& etat) {
    auto [gauche, pourCent] = lireUnaire(etat);
    for (;;) {
        const Jeton* jeton = etat.suivant();
        if (!jeton)
            break;
        if (jeton->signe == u'*') {
            etat.avancer();
            gauche *= lireUnaire(etat).first;
            pourCent = false;
        } else if (jeton->signe == u'/') {
            etat.avancer();
            const double diviseur = lireUnaire(etat).first;
            if (diviseur == 0)
                echouer(TexteTraduit("Division par zéro."));
            gauche /= diviseur;
            // Implied product, with the same rank as * and / and taken from left to right:
            // "6/2(3)" is 3 * 3 = 9. No sign can stand here, so lirePostfixe is called directly.
            pourCent = false;
        } else if (jeton->genre == Jeton::Genre::nom || jeton->genre == Jeton::Genre::ouvrante) {
            double facteur = lirePostfixe(etat).first;
            // The power belongs to this factor alone: "2(3)^2" is 2 * 9 = 18.
            if (etat.estSigne(u'^')) {
                etat.avancer();
                facteur = puissance(facteur, lireUnaire(etat).first);
            }
            gauche *= facteur;
            pourCent = false;
        } else {
            break;
        }
    }
    return {gauche, pourCent};
}

std::pair<double, bool> MoteurCalcul::lireUnaire(EtatAnalyse& etat) {
    const Niveau niveau(etat.profondeur);
    // A number with no sign after it that binds tighter is the operand of most of a long line:
    // it is taken here, with the level lirePrimaire would count, without going down to it.
    if (const Jeton* jeton = etat.suivant();
        jeton && jeton->genre == Jeton::Genre::nombre && etat.profondeur < kProfondeurMax) {
        const char16_t apres = etat.signeApres();
        if (apres != u'%' && apres != u'!' && apres != u'^') {
            const double valeur = jeton->valeur;
            etat.avancer();
            return {valeur, false};
        }
    }
    // The sign applies to what follows, power included, so "-2^2" is -4. The percent flag passes
    // through: "200+-10%" gives 180.
    if (const char16_t signe = etat.signeSuivant(); signe == u'-' || signe == u'+') {
        const bool moins = signe == u'-';
        etat.avancer();
        const auto [valeur, pourCent] = lireUnaire(etat);
        return {moins ? -valeur : valeur, pourCent};
    }
    const auto [base, pourCent] = lirePostfixe(etat);
    // The exponent is read by lireUnaire itself, which allows "2^-3" and groups powers from the
    // right: "2^3^2" is 2^9 = 512.
    if (etat.estSigne(u'^')) {
        etat.avancer();
        return {puissance(base, lireUnaire(etat).first), false};
    }
    return {base, pourCent};
}

std::pair<double, bool> MoteurCalcul::lirePostfixe(EtatAnalyse& etat) {
    double valeur;
    // A plain number is read here, as lirePrimaire would: most of a long line is numbers.
    if (const Jeton* jeton = etat.suivant(); jeton && jeton->genre == Jeton::Genre::nombre) {
        const Niveau niveau(etat.profondeur);
        valeur = jeton->valeur;
        etat.avancer();
    } else {
        valeur = lirePrimaire(etat);
    }
    bool pourCent = false;
    // Suffixes apply in the order written, and the last one decides the flag: "3!!" is 6! = 720,
    // and "5!%" is 1.2 as a percentage. % works in both modes, ! only in scientific mode.
    for (;;) {
        const char16_t signe = etat.signeSuivant();
        if (signe == u'%') {
            etat.avancer();
            valeur /= 100;
            pourCent = true;
        } else if (signe == u'!') {
            etat.avancer();
            exigerScientifique(traduire("La factorielle"));
            valeur = factorielle(valeur);
            pourCent = false;
        } else {
            break;
        }
    }
    return {valeur, pourCent};
}

double MoteurCalcul::lirePrimaire(EtatAnalyse& etat) {
    const Niveau niveau(etat.profondeur);
    const Jeton* jeton = etat.suivant();
    if (!jeton)
        echouer(TexteTraduit("Calcul incomplet : il manque un nombre à la fin."));
    switch (jeton->genre) {
    case Jeton::Genre::nombre: {
        const double valeur = jeton->valeur;
        etat.avancer();
        return valeur;
    }
    case Jeton::Genre::operateur:
        echouer(TexteTraduit("Signe « %@ » mal placé.", {motDuSigne(jeton->signe)}));
    case Jeton::Genre::fermante:
        echouer(TexteTraduit("Parenthèse fermante inattendue."));
    // A bracket returns a bare number, without the percent flag: "200+(10%)" is 200.1, not 220.
    case Jeton::Genre::ouvrante: {
        etat.avancer();
        double valeur = 0;
        // "(2)": the sum inside is the lone number, taken as lireSomme would.
        const Jeton* apres = etat.lecteur.apres();
        if (!(apres && apres->genre == Jeton::Genre::fermante && lireNombreSeul(etat, valeur)))
            valeur = lireSomme(etat);
        const Jeton* fin = etat.suivant();
        if (!fin || fin->genre != Jeton::Genre::fermante)
            echouer(TexteTraduit("Il manque une parenthèse fermante."));
        etat.avancer();
        return valeur;
    }
    case Jeton::Genre::nom: {
        // Copied before avancer, after which the token may no longer be used.
        QString nom = etat.lecteur.nomDe(*jeton);
        etat.avancer();
        return lireNom(etat, std::move(nom));
    }
    }
    echouer(TexteTraduit("Calcul mal formé."));
}

double MoteurCalcul::lireNom(EtatAnalyse& etat, QString nom) {
    // The word each language's help offers for the last result is understood in every language.
    if (nom == QLatin1String("ans") || nom == QLatin1String("res") || nom == QLatin1String("resultat") ||
        nom == QLatin1String("ris")) {
        if (!dernierResultat)
            echouer(TexteTraduit("Aucun résultat précédent."));
        return *dernierResultat;
    }
    if (nom == QLatin1String("pi")) {
        exigerScientifique(traduire("La constante pi"));
        return kPi;
    }
    if (nom == QLatin1String("e")) {
        exigerScientifique(traduire("La constante e"));
        return kE;
    }
    // An unknown word is reported before the mode is checked, so a misspelt function is never
    // answered with advice to change mode.
    const auto fonction = fonctionNommee(nom);
    if (!fonction)
        echouer(TexteTraduit("« %@ » n'est pas une fonction connue.", {LecteurJetons::citer(nom)}));
    exigerScientifique(traduire("La fonction « %@ »", {nom}));
    const Jeton* suivant = etat.suivant();
    if (!suivant)
        echouer(TexteTraduit("Il manque le nombre après « %@ ».", {nom}));
    // With a bracket the argument ends at its closing: "sin(30)^2" squares the sine. Without one,
    // lireUnaire takes the power too, so "sin 30^2" is the sine of 900, while "sqrt 16*2" stops at
    // the product and gives 8.
    const double argument = suivant->genre == Jeton::Genre::ouvrante ? lirePrimaire(etat) : lireUnaire(etat).first;
    return appliquer(*fonction, argument);
}

// Typed calculations give exactly the value, written result, spoken form or French error sentence the user expects.
#include "calculator/FormatCalcul.h"
#include "app/Graphemes.h"
#include "calculator/MoteurCalcul.h"
#include "support/EnvironnementTest.h"

#include "app/Traduction.h"

#include <QRegularExpression>

#include <unicode/brkiter.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace FormatCalcul;

namespace {
// Starts with a space because rows append it to a subject: "La factorielle" plus this text makes
// the whole refusal expected in classic mode.
const QString kModeSci = QStringLiteral(" n'existe qu'en mode scientifique. Commande T pour changer de mode.");

// The written result, or "Erreur : " and the sentence.
QString resultat(MoteurCalcul& moteur, const QString& entree) {
    // Turns a thrown ErreurCalcul into text, so one "attendu" column can hold both values and
    // refusals. An exception of another type is not caught here and fails the test.
    try {
        return formater(moteur.evaluer(entree));
    } catch (const ErreurCalcul& erreur) {
        return QStringLiteral("Erreur : ") + erreur.message;
    }
}

// Seventeen significant digits tell any two different finite doubles apart, so comparing these
// strings is an exact comparison. QCOMPARE on two doubles allows a small relative difference and
// would accept 0.5 for 0.49999999999999994.
QString exact(double x) {
    return QString::number(x, 'g', 17);
}
} // namespace

// Qt Test calls each private slot by itself. A slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once per row. Column names and types must match the
// QFETCH calls of that slot.
class TestMoteurCalcul : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. The expected sentences are in French, so the tests start
    // with an empty set of translations; motDuResultatDeChaqueAide puts this state back after
    // loading other languages.
    void initTestCase() { installerTraductions({}); }

    void evaluer_data() {
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("mode");      // "s" scientific, "c" classic
        QTest::addColumn<QString>("angle");     // "d" degrees, "r" radians
        QTest::addColumn<QString>("precedent"); // last result, empty for none
        QTest::addColumn<QString>("attendu");
        // Adds a row in scientific mode, in degrees, with no last result. Rows that need radians
        // or a last result call newRow directly.
        const auto s = [](const char* nom, const QString& entree, const QString& attendu) {
            QTest::newRow(nom) << entree << "s"
                               << "d"
                               << "" << attendu;
        };
        // Same as s but in classic mode, for the rows that check what this mode accepts and
        // refuses.
        const auto c = [](const char* nom, const QString& entree, const QString& attendu) {
            QTest::newRow(nom) << entree << "c"
                               << "d"
                               << "" << attendu;
        };
        // Priorities and signs.
        s("priorité", "2+3×4", "14");
        s("parenthèses", "(2+3)×4", "20");
        s("crochets", "[2+3]×4", "20");
        s("deux points", "7:2", "3,5");
        s("obélus", "7÷2", "3,5");
        s("virgule et point", "3,5 + 1.5", "5");
        // The typographic minus and the en dash both subtract, from left to right: (5 − 2) − 1 =
        // 2.
        s("moins unicode", "5−2–1", "2");
        s("points médians", "2·3∙4", "24");
        // The power binds tighter than a leading minus, so this is -(2^2) = -4. Parentheses are
        // needed to square the negative number, as in the next row.
        s("moins puissance", "-2^2", "-4");
        s("parenthèse puissance", "(-2)^2", "4");
        s("exposant signé", "2^-1", "0,5");
        // Powers group from the right: 2^(3^2) = 2^9 = 512. Grouping from the left would give 8^2
        // = 64.
        s("puissance à droite", "2^3^2", "512");
        s("double étoile", "2**10", "1024");
        s("carré", "5²", "25");
        s("cube", "2³", "8");
        s("moins carré", "-2²", "-4");
        // The factorial applies before the power: 2^(3!) = 2^6 = 64, where (2^3)! would be 40320.
        s("puissance factorielle", "2^3!", "64");
        // Implicit products and names.
        s("2pi", "2pi", "6,28318530718");
        s("produit implicite", "3(4+1)", "15");
        c("produit implicite classique", "3(4+1)", "15");
        s("deux parenthèses", "(1+2)(3+4)", "21");
        // A product is implied before a parenthesis or a name, but never between two numbers, not
        // even after a closing parenthesis as in the next row.
        s("deux nombres", "2 3", "Erreur : Il manque un signe entre deux nombres.");
        s("parenthèse puis nombre", "(2)3", "Erreur : Il manque un signe entre deux nombres.");
        // Between numbers the letter x is a times sign, although runs of letters are otherwise
        // read as names.
        s("x minuscule", "2x3", "6");
        s("X majuscule", "2 X 3", "6");
        s("nom inconnu", "sinus 30", "Erreur : « sinus » n'est pas une fonction connue.");
        // An e followed by a combining acute accent still reads as the constant e. A digit with
        // the same accent is refused, and the message quotes digit and accent together as one
        // sign.
        s("e décomposé", QStringLiteral("e\u0301"), "2,71828182846");
        s("chiffre accentué", QStringLiteral("2\u0301"), QStringLiteral("Erreur : Signe non reconnu : « 2\u0301 »."));
        // Functions and angles.
        s("sin 90", "sin 90", "1");
        // The sine of the double nearest to pi is about 1.2e-16, and the formatter writes such
        // tiny values in full, so the evaluation itself has to give zero here.
        s("sin 180", "sin 180", "0");
        s("majuscules", "SIN 90", "1");
        // In floating point this tangent would be a huge finite number, so the undefined angle
        // must be recognised before a value is returned.
        s("tan 90", "tan 90", "Erreur : La tangente n'est pas définie pour cet angle.");
        s("tg 45", "tg 45", "1");
        s("acos -1", "acos -1", "180");
        s("arctg 1", "arctg 1", "45");
        s("asin 2", "asin 2", "Erreur : L'arc sinus demande un nombre entre moins 1 et 1.");
        s("arccos 2", "arccos 2", "Erreur : L'arc cosinus demande un nombre entre moins 1 et 1.");
        // Same zero as for "sin 180", reached through the constant pi with the angle read in
        // radians.
        QTest::newRow("sin pi radians") << "sin pi"
                                        << "s"
                                        << "r"
                                        << ""
                                        << "0";
        QTest::newRow("asin 1 radians") << "asin 1"
                                        << "s"
                                        << "r"
                                        << ""
                                        << "1,57079632679";
        QTest::newRow("cos 90 radians") << "cos 90"
                                        << "s"
                                        << "r"
                                        << ""
                                        << "-0,448073616129";
        // A parenthesis right after the name closes the argument, so the power applies to the
        // result: 0.5^2 = 0.25.
        s("sin au carré", "sin(30)^2", "0,25");
        // Without parentheses the power belongs to the argument: sin(30^2) = sin 900 = sin 180 =
        // 0.
        s("sin de 900", "sin 30^2", "0");
        s("racine parenthèse", "racine(16)+9", "13");
        // An argument without parentheses stops before the plus: 4 + 9 = 13, not the root of 25.
        s("racine sans parenthèse", "racine 16 + 9", "13");
        s("racine signe", "√9", "3");
        s("racine négative", "sqrt -4", "Erreur : Pas de racine carrée d'un nombre négatif.");
        s("racine cubique négative", "cbrt -27", "-3");
        s("sin signé", "sin -30", "-0,5");
        s("abs", "abs -5", "5");
        s("exp", "exp 0", "1");
        s("hyperboliques", "sinh 0 + cosh 0 + tanh 0", "1");
        s("log10", "log10(1000)", "3");
        s("log", "log 1000", "3");
        s("log2", "log2 8", "3");
        // A name may end in digits, so "log28" is log2 applied to 8, which gives 3.
        s("log2 collé", "log28", "3");
        // By the same reading this is log10 applied to 0, hence the domain error, and not the
        // logarithm of 100.
        s("log100", "log100", "Erreur : Le logarithme demande un nombre plus grand que zéro.");
        s("ln e", "ln e", "1");
        s("inverse", "inverse 4", "0,25");
        s("fact", "fact 5", "120");
        // Factorials.
        s("0!", "0!", "1");
        // 170! is the largest factorial that fits in a double; 171! would overflow, so it has a
        // refusal of its own.
        s("170!", "170!", "7,2574156153 × 10^306");
        s("171!", "171!", "Erreur : Factorielle trop grande : 170 au maximum.");
        s("(-3)!", "(-3)!", "Erreur : La factorielle ne s'applique qu'aux nombres entiers positifs.");
        s("2.5!", "2.5!", "Erreur : La factorielle ne s'applique qu'aux nombres entiers positifs.");
        // The minus is applied after the factorial: -(3!) = -6. With parentheses the factorial
        // receives -3 and refuses it.
        s("-3!", "-3!", "-6");
        // Classic mode gates.
        c("factorielle classique", "5!", "Erreur : La factorielle" + kModeSci);
        c("pi classique", "pi", "Erreur : La constante pi" + kModeSci);
        c("π classique", "π", "Erreur : La constante pi" + kModeSci);
        c("e classique", "e", "Erreur : La constante e" + kModeSci);
        c("sin classique", "sin 30", "Erreur : La fonction « sin »" + kModeSci);
        // The root sign is refused under the name "racine", the same name as the written function.
        c("racine classique", "√9", "Erreur : La fonction « racine »" + kModeSci);
        // The mode refusal comes before the missing number: scientific mode answers the same entry
        // with "Il manque le nombre après « sin »."
        c("sin seul classique", "sin", "Erreur : La fonction « sin »" + kModeSci);
        // A name unknown in both modes must not send the user to scientific mode, so the sentence
        // is the same in each.
        c("inconnu classique", "xyz", "Erreur : « xyz » n'est pas une fonction connue.");
        s("inconnu scientifique", "xyz", "Erreur : « xyz » n'est pas une fonction connue.");
        c("puissance classique", "2^10", "1024");
        c("carré classique", "3²", "9");
        QTest::newRow("rés classique") << "rés × 2"
                                       << "c"
                                       << "d"
                                       << "4"
                                       << "8";
        // The word for the last result is accepted in capitals and with accents, here with 4 as
        // the stored value.
        QTest::newRow("Résultat scientifique") << "RÉSULTAT × 2"
                                               << "s"
                                               << "d"
                                               << "4"
                                               << "8";
        // Domain and overflow.
        s("division par zéro", "1/0", "Erreur : Division par zéro.");
        // A negative zero counts as zero for the divisor; it must not lead to minus infinity.
        s("division par moins zéro", "1/-0", "Erreur : Division par zéro.");
        s("inv 0", "inv 0", "Erreur : Division par zéro.");
        // A power whose result is infinite is reported as too large, even when the base is zero,
        // and not as a division by zero.
        s("0^-1", "0^-1", "Erreur : Résultat trop grand.");
        s("10^400", "10^400", "Erreur : Résultat trop grand.");
        // 1/3 is not a whole exponent, so a negative base has no real power here. The cbrt
        // function is the way to get -2.
        s("racine cubique par puissance", "(-8)^(1/3)", "Erreur : Puissance impossible à calculer.");
        s("débordement produit", "10^300 × 10^300", "Erreur : Résultat trop grand ou impossible à calculer.");
        // 400 nines exceed the range of a double, about 1.8 × 10^308, so a single number can fail
        // without any operation.
        s("nombre immense", QString(400, QLatin1Char('9')), "Erreur : Résultat trop grand ou impossible à calculer.");
        // The opposite case is accepted: a fraction too small for a double becomes 0 without an
        // error.
        s("fraction minuscule", "0," + QString(400, QLatin1Char('0')) + "1", "0");
        // Numbers and separators.
        s("trois virgules", "1,2,3", "Erreur : Il manque un signe entre deux nombres.");
        s("espace ordinaire", "1 000", "Erreur : Il manque un signe entre deux nombres.");
        // No-break spaces group digits inside one number, while the ordinary space of the row
        // above separates two numbers.
        s("espace insécable", QStringLiteral("1\u00A0000"), "1000");
        s("espace fine insécable", QStringLiteral("1\u202F000\u202F000 + 1"), "1000001");
        s("virgule finale", "3,", "3");
        s("virgule initiale", ",5", "0,5");
        // A comma belongs to a number only when it touches a digit: "3," is 3, but after a space
        // the comma stands alone and is refused.
        s("virgule isolée", "3 ,", "Erreur : Signe non reconnu : « , ».");
        s("signe inconnu", "2 & 3", "Erreur : Signe non reconnu : « & ».");
        // Equals sign.
        s("égal final", "2+3=", "5");
        // Several equals signs may end the line, with or without spaces between them; a number
        // after one of them is refused.
        s("égal doublé", "2+3 = =", "5");
        s("égal seul", "=", "Erreur : Aucun calcul saisi.");
        s("vide", "   ", "Erreur : Aucun calcul saisi.");
        s("égal au milieu", "2=3", "Erreur : Le signe égal ne peut être qu'à la fin.");
        // Misplaced signs and parentheses.
        s("fois mal placé", "5 + × 3", "Erreur : Signe « fois » mal placé.");
        s("divisé mal placé", "/2", "Erreur : Signe « divisé » mal placé.");
        s("puissance mal placée", "^2", "Erreur : Signe « puissance » mal placé.");
        s("pour cent mal placé", "%", "Erreur : Signe « pour cent » mal placé.");
        s("factorielle mal placée", "!", "Erreur : Signe « factorielle » mal placé.");
        s("incomplet", "2 +", "Erreur : Calcul incomplet : il manque un nombre à la fin.");
        s("parenthèse ouverte", "(2+3", "Erreur : Il manque une parenthèse fermante.");
        s("parenthèse en trop", "2+3)", "Erreur : Parenthèse fermante en trop.");
        s("parenthèse inattendue", ")", "Erreur : Parenthèse fermante inattendue.");
        s("fonction sans nombre", "sin", "Erreur : Il manque le nombre après « sin ».");
        // The name accepts the 2 before it as a factor, but a number after it still needs a sign.
        s("reste mal formé", "2 pi 3", "Erreur : Il manque un signe entre deux nombres.");
        // Negative zero.
        s("moins zéro", "-0", "0");
        // Multiplying 0 by -1 gives a negative zero in floating point, which must not be written
        // "-0".
        s("zéro fois moins un", "0×-1", "0");
        // Per cent.
        s("2+3%", "2+3%", "2,06");
        // After a plus or minus, a percentage is taken of what stands on the left: 200 × (1 + 0.1)
        // = 220.
        s("200 + 10%", "200 + 10%", "220");
        s("200 - 10%", "200 - 10%", "180");
        // The sign stays with the percentage: 200 × (1 - 0.1) = 180.
        s("200 + -10%", "200 + -10%", "180");
        s("10% seul", "10%", "0,1");
        // With nothing on its left a percentage is a plain fraction: 0.1 + 5 = 5.1.
        s("10% + 5", "10% + 5", "5,1");
        s("50 × 10%", "50 × 10%", "5");
        // Once multiplied, the percentage is an ordinary number again: 0.1 × 2 = 0.2, added to
        // 200.
        s("pour cent puis produit", "200 + 10% × 2", "200,2");
        // Parentheses around the whole percentage make it the plain number 0.1. In the next row
        // the sign is outside them, so 5 per cent of 200 is added.
        s("pour cent entre parenthèses", "200 + (10%)", "200,1");
        s("parenthèse pour cent", "200 + (5)%", "210");
        s("somme pour cent doublée", "(200 + 10%) × 2", "440");
        // Last result.
        s("ans sans résultat", "ans + 1", "Erreur : Aucun résultat précédent.");
        QTest::newRow("ans avec résultat") << "ans + 1"
                                           << "s"
                                           << "d"
                                           << "4"
                                           << "5";
        // Nesting: refused with one sentence, never a stack overflow.
        const QString imbrique = QStringLiteral(
            "Erreur : Calcul trop imbriqué : trop de parenthèses, de signes ou de fonctions les uns dans les autres.");
        // Each of these rows nests in a different way: parentheses, signs, powers and functions.
        // The limit has to cover every one of them, because each could deepen the recursion on its
        // own.
        s("parenthèses profondes", QString(5000, QLatin1Char('(')) + "1" + QString(5000, QLatin1Char(')')), imbrique);
        s("signes profonds", QString(100000, QLatin1Char('-')) + "1", imbrique);
        // Powers nest because they group from the right: each exponent contains the whole rest of
        // the line.
        s("puissances profondes", QString("2^").repeated(5000) + "1", imbrique);
        s("fonctions profondes", QString("sin ").repeated(5000) + "0", imbrique);
        // The parentheses are also left open here, and the nesting refusal still comes before the
        // missing parenthesis.
        s("fonctions entre parenthèses", QString("abs(").repeated(5000) + "1", imbrique);
        // Keeps the limit from being set too low: 50 levels must still be calculated.
        s("50 parenthèses", QString(50, QLatin1Char('(')) + "1" + QString(50, QLatin1Char(')')), "1");
        // A sign the calculator does not know is what the user hears, wherever it stands on the
        // line and whatever fault comes before it, even far past the nesting limit.
        const QString inconnu = QStringLiteral("Erreur : Signe non reconnu : « @ ».");
        s("division par zéro puis signe inconnu", "1/0 @", inconnu);
        s("mot inconnu puis signe inconnu", "xyz @", inconnu);
        s("deux nombres puis signe inconnu", "1 2 @", inconnu);
        s("parenthèse en trop puis signe inconnu", "2)) @", inconnu);
        // The line has to be examined to its end even when its nesting is already refused, or the
        // unknown sign would go unreported.
        s("imbrication puis signe inconnu", QString(100000, QLatin1Char('(')) + "1 @", inconnu);
        // A misplaced equals sign also takes priority over the nesting refusal.
        s("imbrication puis égal", QString(5000, QLatin1Char('-')) + "1 = 2",
          "Erreur : Le signe égal ne peut être qu'à la fin.");
        // Long lines give the same value however they are cut while being read.
        s("mille termes", "1" + QString("+1").repeated(999), "1000");
        // Groups side by side do not nest, so a thousand of them must not count towards the limit:
        // 2 × 1 × 1 and so on gives 2.
        s("mille parenthèses côte à côte", "(2)" + QString("(1)").repeated(999), "2");
        // 300 squares of 2 make 300 × 4 = 1200, with each exponent sign kept with its own digit.
        s("carrés en chaîne", "2²" + QString("+2²").repeated(299), "1200");
        // The first number minus 300 times itself is -299 times 1234567890123456789, about -3.69 ×
        // 10^20.
        s("nombres longs en chaîne", "1234567890123456789" + QString("-1234567890123456789").repeated(300),
          QStringLiteral("-3,6913579915 × 10^20"));
        // A pasted run of junk is quoted by its first 40 characters only, never spoken whole.
        s("mot inconnu immense", QString(100000, QLatin1Char('x')) + "(2)",
          "Erreur : « " + QString(40, QLatin1Char('x')) + "… » n'est pas une fonction connue.");
        // The boundary of the shortening: exactly 40 characters are quoted whole, without an
        // ellipsis.
        s("mot inconnu de 40", QString(40, QLatin1Char('x')) + "(2)",
          "Erreur : « " + QString(40, QLatin1Char('x')) + " » n'est pas une fonction connue.");
    }

    void evaluer() {
        QFETCH(QString, entree);
        QFETCH(QString, mode);
        QFETCH(QString, angle);
        QFETCH(QString, precedent);
        QFETCH(QString, attendu);
        // A new engine for each row, so the last result of one row cannot reach the next.
        MoteurCalcul moteur;
        moteur.mode = mode == QLatin1String("s") ? ModeCalcul::scientifique : ModeCalcul::classique;
        moteur.angle = angle == QLatin1String("r") ? UniteAngle::radians : UniteAngle::degres;
        if (!precedent.isEmpty())
            moteur.dernierResultat = precedent.toDouble();
        QCOMPARE(resultat(moteur, entree), attendu);
    }

    // Values the formatter would round away are exact to the last bit.
    void valeursExactes_data() {
        QTest::addColumn<QString>("entree");
        QTest::addColumn<double>("attendu");
        // The raw sine is just under one half, and only the formatter's rounding makes it "0,5".
        // The value must not be rounded during evaluation.
        QTest::newRow("sin 30") << "sin 30" << 0.49999999999999994;
        QTest::newRow("asin 0.5") << "asin 0.5" << 30.000000000000004;
        QTest::newRow("2pi") << "2pi" << 2 * 3.141592653589793;
        QTest::newRow("170!") << "170!" << 7.257415615307994e306;
        // The order of operations shows in the last bits: 200 × (1 + 0.1) is 220.00000000000003,
        // while 200 + 20 would be exactly 220.
        QTest::newRow("200 + 10%") << "200 + 10%" << 200 * (1 + 0.1);
    }
    void valeursExactes() {
        QFETCH(QString, entree);
        QFETCH(double, attendu);
        MoteurCalcul moteur;
        moteur.mode = ModeCalcul::scientifique;
        QCOMPARE(exact(moteur.evaluer(entree)), exact(attendu));
    }

    // Uses one engine throughout, because the point is what each calculation leaves for the next
    // one; the order of the lines matters.
    void dernierResultat() {
        MoteurCalcul moteur;
        QCOMPARE(moteur.evaluer("2+2"), 4.0);
        QCOMPARE(moteur.dernierResultat, std::optional<double>(4));
        // A failed calculation must keep the earlier result, so the value is still 4 on the next
        // line.
        QCOMPARE(resultat(moteur, "1/0"), QStringLiteral("Erreur : Division par zéro."));
        QCOMPARE(moteur.dernierResultat, std::optional<double>(4));
        QCOMPARE(moteur.evaluer("0×-1"), 0.0);
        // The comparison above cannot tell 0.0 from -0.0, which are equal. The sign bit shows that
        // the stored zero is positive.
        QVERIFY(!std::signbit(*moteur.dernierResultat));
        QCOMPARE(moteur.evaluer("rés + 1"), 1.0);
    }

    // These rows fix the rounding and the change of notation: up to 12 significant digits in plain
    // writing, from 1e-9 up to but not including 1e15, and otherwise a mantissa with at most 10
    // decimals and a power of ten.
    void formater_data() {
        QTest::addColumn<double>("valeur");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("zéro") << 0.0 << "0";
        QTest::newRow("moins zéro") << -0.0 << "0";
        QTest::newRow("2,5") << 2.5 << "2,5";
        QTest::newRow("un tiers") << 1.0 / 3 << "0,333333333333";
        QTest::newRow("deux tiers") << 2.0 / 3 << "0,666666666667";
        // Rounding to 12 digits hides the floating-point residue that "200 + 10%" leaves.
        QTest::newRow("220 arrondi") << 220.00000000000003 << "220";
        QTest::newRow("négatif") << -0.5 << "-0,5";
        // Digits beyond the twelfth are replaced by zeros, so the number keeps its size:
        // 123456789012345 becomes 123456789012000.
        QTest::newRow("12 chiffres") << 123456789012345.0 << "123456789012000";
        QTest::newRow("1e-9") << 1e-9 << "0,000000001";
        QTest::newRow("sous 1e-9") << 9.99e-10 << "9,99 × 10^-10";
        // The notation is chosen from the value before rounding. This one is below 1e15, so it is
        // written plainly even though rounding brings it to 1000000000000000.
        QTest::newRow("sous 1e15") << 999999999999999.0 << "1000000000000000";
        QTest::newRow("1e15") << 1e15 << "1 × 10^15";
        QTest::newRow("1,5e20") << 1.5e20 << "1,5 × 10^20";
        QTest::newRow("-1,5e20") << -1.5e20 << "-1,5 × 10^20";
        QTest::newRow("1,23e-10") << 1.23e-10 << "1,23 × 10^-10";
        // The mantissa 9.99999999999 rounds to 10, which has to be carried into the exponent: 1 ×
        // 10^21, not 10 × 10^20.
        QTest::newRow("mantisse arrondie à 10") << 9.99999999999e20 << "1 × 10^21";
        QTest::newRow("170!") << 7.257415615307994e306 << "7,2574156153 × 10^306";
        QTest::newRow("1e100") << 1e100 << "1 × 10^100";
        QTest::newRow("2^60") << std::pow(2.0, 60) << "1,1529215046 × 10^18";
        QTest::newRow("plus petit double") << 5e-324 << "4,9406564584 × 10^-324";
        QTest::newRow("plus grand double") << 1.7976931348623157e308 << "1,7976931349 × 10^308";
    }
    void formater() {
        QFETCH(double, valeur);
        QFETCH(QString, attendu);
        // The namespace must be written out: inside the class, the slot formater hides the
        // function of the same name. The same holds for texteParle and preparer below.
        QCOMPARE(FormatCalcul::formater(valeur), attendu);
    }

    void texteParle_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("plus") << "12 +5"
                              << "12 plus 5";
        QTest::newRow("moins") << "-3"
                               << "moins 3";
        QTest::newRow("scientifique") << "1,2 × 10^20"
                                      << "1,2 fois 10 puissance 20";
        QTest::newRow("carré") << "(2+3)²"
                               << "ouvrir parenthèse 2 plus 3 fermer parenthèse au carré";
        QTest::newRow("racine égale") << "√9 = 3"
                                      << "racine de 9 égale 3";
        QTest::newRow("deux points") << "7:2"
                                     << "7 divisé par 2";
        // The letter x is left as it is in spoken text, although the calculation reads it as a
        // times sign.
        QTest::newRow("lettre x") << "2x3"
                                  << "2x3";
        QTest::newRow("vide") << ""
                              << "";
        QTest::newRow("pour cent") << "10%"
                                   << "10 pour cent";
        QTest::newRow("factorielle") << "5!"
                                     << "5 factorielle";
        // Signs are spoken one by one, so the double star is "fois fois" here even though the
        // engine takes it as a power.
        QTest::newRow("deux étoiles") << "**"
                                      << "fois fois";
        // The no-break space is kept, so the grouped digits stay one number; ordinary spaces are
        // trimmed and reduced to one, as the "blancs" row shows.
        QTest::newRow("insécable gardé") << QStringLiteral("1\u00A0000") << QStringLiteral("1\u00A0000");
        QTest::newRow("autres signes")
            << QStringLiteral("[π]³ ÷ 2·3∙4 − 1 – 2")
            << "ouvrir parenthèse pi fermer parenthèse au cube divisé par 2 fois 3 fois 4 moins 1 moins 2";
        QTest::newRow("blancs") << "  2   +  3  "
                                << "2 plus 3";
    }
    void texteParle() {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        QCOMPARE(FormatCalcul::texteParle(texte), attendu);
    }

    // When an entry starts with an operator and a last result exists, "expression" puts the word
    // "rés" before it and "calcul" the written value. The first is meant for evaluation, the
    // second shows the number.
    void preparer_data() {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<QString>("precedent");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("calcul");
        QTest::newRow("sans résultat") << "+5"
                                       << ""
                                       << "+5"
                                       << "+5";
        QTest::newRow("puissance") << "^2"
                                   << "0.5"
                                   << "rés ^2"
                                   << "0,5 ^2";
        QTest::newRow("plus") << "  +5  "
                              << "12"
                              << "rés +5"
                              << "12 +5";
        QTest::newRow("fois unicode") << "×2"
                                      << "5"
                                      << "rés ×2"
                                      << "5 ×2";
        QTest::newRow("deux points") << ":4"
                                     << "8"
                                     << "rés :4"
                                     << "8 :4";
        // A leading minus may simply start a negative number, so it never continues the last
        // result.
        QTest::newRow("moins jamais") << "-2"
                                      << "5"
                                      << "-2"
                                      << "-2";
        QTest::newRow("blancs") << "  2+3 "
                                << "5"
                                << "2+3"
                                << "2+3";
        // The written value follows the formatter's rules, including the power of ten for large
        // results.
        QTest::newRow("grand résultat") << "*2"
                                        << "1.5e20"
                                        << "rés *2"
                                        << "1,5 × 10^20 *2";
        // A pasted line break never splits the record.
        QTest::newRow("saut de ligne") << "2+\n3"
                                       << ""
                                       << "2+ 3"
                                       << "2+ 3";
        // A carriage return with its line feed becomes a single space; a lone carriage return and
        // the Unicode line separator become one each.
        QTest::newRow("retour chariot") << "2\r\n+3\r4\u20285"
                                        << ""
                                        << "2 +3 4 5"
                                        << "2 +3 4 5";
    }
    void preparer() {
        QFETCH(QString, saisie);
        QFETCH(QString, precedent);
        QFETCH(QString, expression);
        QFETCH(QString, calcul);
        MoteurCalcul moteur;
        if (!precedent.isEmpty())
            moteur.dernierResultat = precedent.toDouble();
        const auto prepare = FormatCalcul::preparer(saisie, moteur);
        QCOMPARE(prepare.expression, expression);
        QCOMPARE(prepare.calcul, calcul);
    }

    void continuationEvaluee() {
        MoteurCalcul moteur;
        // The stored third has more digits than its written form. Continuing from 0,333333333333
        // would give 0,999999999999 instead of 1.
        moteur.evaluer("1/3");
        const auto prepare = FormatCalcul::preparer("*3", moteur);
        // The exact stored value continues, not its written form.
        QCOMPARE(moteur.evaluer(prepare.expression), 1.0);
    }

    void aides() {
        const QStringList classique = aideClassique().split(QLatin1Char('\n'));
        const QStringList scientifique = aideScientifique().split(QLatin1Char('\n'));
        // QCOMPARE leaves the slot when it fails, so checking both sizes first also protects the
        // indexed accesses below.
        QCOMPARE(classique.size(), 8);
        QCOMPARE(scientifique.size(), 12);
        // Three gaps of four spaces mean four entries on this line; the gap is what separates
        // entries in the help.
        QCOMPARE(classique[1].count(QStringLiteral("    ")), 3);
        QCOMPARE(scientifique[7], QStringLiteral("Valeur absolue : abs    Inverse : inv"));
        QCOMPARE(classique.first(), QStringLiteral("Mode classique"));
        QCOMPARE(scientifique.last(), QStringLiteral("Angles en degrés ou en radians : Commande D"));
        QCOMPARE(libelleMode(ModeCalcul::scientifique), QStringLiteral("scientifique"));
        QCOMPARE(libelleAngle(UniteAngle::degres), QStringLiteral("degrés"));
        QCOMPARE(libelleAngle(UniteAngle::radians), QStringLiteral("radians"));
    }

    // The shortcuts taken for ordinary characters cut exactly where ICU's full rules cut.
    void graphemesCommeIcu() {
        // Mixes cases where one visible character spans several code units: combining accents, a
        // CRLF pair, emoji with skin tone or joiners, flags, Hangul syllables, a Devanagari
        // cluster and an Arabic number sign. Plain characters stand between them to exercise the
        // shortcuts next to the full rules.
        const QString texte = QStringLiteral(
            "a\u0301b\r\nc 1\u00A0000 é ×÷ 👍🏽 👨\u200D👩\u200D👧 🇫🇷🇧🇪 한국어 "
            "\u1100\u1161\u11A8 क्षि \u0600\u0661 ©\u200D x\u200Dy ,.\u0301%");
        std::vector<qsizetype> attendu;
        UErrorCode statut = U_ZERO_ERROR;
        // The root locale keeps the reference cuts independent of the language of the machine
        // running the test.
        std::unique_ptr<icu::BreakIterator> iterateur(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), statut));
        QVERIFY(U_SUCCESS(statut));
        // This constructor makes a read-only alias of the text without copying it, so texte must
        // stay alive and unchanged while the iterator is used. Lengths and positions are in UTF-16
        // units, as in QString.
        const icu::UnicodeString alias(false, reinterpret_cast<const char16_t*>(texte.utf16()), int32_t(texte.size()));
        iterateur->setText(alias);
        // The first call to next moves past position 0, so the list holds the end of each cluster
        // and not the start of the text.
        for (int32_t fin = iterateur->next(); fin != icu::BreakIterator::DONE; fin = iterateur->next())
            attendu.push_back(fin);
        std::vector<qsizetype> obtenu;
        Graphemes graphemes(texte);
        // Each end returned by fin is the start of the following cluster. The loop relies on fin
        // moving forward, since it would otherwise never finish.
        for (qsizetype i = 0; i < texte.size();) {
            i = graphemes.fin(i);
            obtenu.push_back(i);
        }
        QCOMPARE(obtenu, attendu);
    }

    void fonctionsNommees() {
        const QStringList noms{"sin",   "cos",    "tan",         "tg",   "asin",   "arcsin", "acos", "arccos",
                               "atan",  "arctan", "arctg",       "sinh", "cosh",   "tanh",   "ln",   "log",
                               "log10", "log2",   "exp",         "sqrt", "racine", "rac",    "cbrt", "racinecubique",
                               "abs",   "fact",   "factorielle", "inv",  "inverse"};
        for (const QString& nom : noms)
            QVERIFY2(MoteurCalcul::fonctionNommee(nom).has_value(), qPrintable(nom));
        // A known name at the start of a longer word is not enough: "sinus" is refused although it
        // begins with "sin".
        QVERIFY(!MoteurCalcul::fonctionNommee("sinus"));
        // Folding removes both case and accents, which is how "RÉSULTAT" and "rés" are matched
        // whatever way they are typed.
        QCOMPARE(MoteurCalcul::plier(QStringLiteral("RÉSULTAT")), QStringLiteral("resultat"));
        QCOMPARE(MoteurCalcul::plier(QStringLiteral("Rés")), QStringLiteral("res"));
        // Latin letters fold one by one, the others by the full rules, in one word.
        QCOMPARE(MoteurCalcul::plier(QStringLiteral("ÀÇÉÎÕÜİŒǅ")), QStringLiteral("aceiouiœǆ"));
        // The second sigma is followed by a letter, so it becomes σ and not the word-final ς.
        // Lower-casing the Greek letters apart from the É could get this wrong.
        QCOMPARE(MoteurCalcul::plier(QStringLiteral("ΣΟΦΌΣÉ")), QStringLiteral("σοφοσe"));
    }

    // The classic help of each language names a word for the last result ("« rés »", "“ans”",
    // "«ris»"…) and gives an example with it: typed as the help says, it is understood.
    void motDuResultatDeChaqueAide_data() {
        QTest::addColumn<QString>("langue");
        for (const char* langue : {"fr", "en", "es", "de", "it"})
            QTest::newRow(langue) << QString::fromLatin1(langue);
    }
    void motDuResultatDeChaqueAide() {
        QFETCH(QString, langue);
        // The language is stored first and the translations are loaded after it, so that the help
        // text comes out in the language of the row.
        EnvironnementTest::stockerLangue(langue);
        chargerTraductions();
        const QString aide = traduire(cleAideClassique());
        // The stored language and the translations are reset before the first check. A failing
        // QVERIFY2 leaves the slot at once, and later tests would otherwise run in the wrong
        // language.
        EnvironnementTest::stockerLangue(QString());
        installerTraductions({});
        // Section -1 is the last line of the help, where the word and its example are expected.
        const QString ligne = aide.section(QLatin1Char('\n'), -1);
        // The mark “ is in both sets because it opens a quotation in English and closes one in
        // German. The capture is lazy, so it stops before the closing mark.
        const auto mot = QRegularExpression(QStringLiteral("[«“„]\\s*(\\S+?)\\s*[»”“]")).match(ligne);
        QVERIFY2(mot.hasMatch(), qPrintable(ligne));
        // The example has to end the line as "word - 5." with the full stop outside the capture,
        // and it must begin with the quoted word.
        const auto exemple = QRegularExpression(QStringLiteral("(\\S+ - 5)\\.$")).match(ligne);
        QVERIFY2(exemple.hasMatch() && exemple.captured(1).startsWith(mot.captured(1)), qPrintable(ligne));

        MoteurCalcul moteur;
        moteur.dernierResultat = 12;
        QCOMPARE(resultat(moteur, exemple.captured(1)), QStringLiteral("7"));
        // The calculation above replaced the last result with 7, so 12 is set again; otherwise
        // this line would give 14.
        moteur.dernierResultat = 12;
        QCOMPARE(resultat(moteur, mot.captured(1) + QStringLiteral(" × 2")), QStringLiteral("24"));
    }
};

// The class is declared in this source file, so the meta-object code generated for it has to be
// included after it for Qt Test to find the slots.
CORVELUNE_TEST_GUILESS_MAIN(TestMoteurCalcul)
#include "tst_moteurCalcul.moc"

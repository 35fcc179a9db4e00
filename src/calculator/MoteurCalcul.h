#pragma once

#include "calculator/ErreurCalcul.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

enum class ModeCalcul { classique, scientifique };
enum class UniteAngle { degres, radians };

enum class FonctionCalcul {
    sinus,
    cosinus,
    tangente,
    arcSinus,
    arcCosinus,
    arcTangente,
    sinusH,
    cosinusH,
    tangenteH,
    logNeperien,
    logDecimal,
    logBinaire,
    exponentielle,
    racineCarree,
    racineCubique,
    valeurAbsolue,
    fact,
    inverse,
};

// The sign a typed character stands for: the minus, times and division look-alikes become - * /,
// square brackets parentheses; any other character is given back as it is. The engine reads
// signs and the spoken form names them through this one table, so both always agree.
constexpr char16_t signeCanonique(char16_t c) {
    switch (c) {
    case u'\u2212':
    case u'\u2013':
        return u'-';
    case u'\u00D7':
    case u'\u00B7':
    case u'\u2219':
        return u'*';
    case u'\u00F7':
    case u':':
        return u'/';
    case u'[':
        return u'(';
    case u']':
        return u')';
    default:
        return c;
    }
}

// Stored texts of the mode and the angle unit ("classique", "degres"…).
QString texteMode(ModeCalcul mode);
QString texteAngle(UniteAngle angle);

// Turns one typed line into a number, computing while it parses (recursive descent, no
// tree). Every failure is an ErreurCalcul carrying the French sentence the user hears.
class MoteurCalcul {
public:
    // One token of a line, kept small: a pasted line may hold a million of them.
    struct Jeton {
        enum class Genre : quint8 { nombre, operateur, nom, ouvrante, fermante };
        Genre genre;
        char16_t signe = 0; // operator, after normalisation: + - * / ^ ! %; 0 on any other token
        qint32 nom = -1;    // word: index in Jetons::noms
        double valeur = 0;  // number
    };
    // The tokens of a line and the folded words they name.
    struct Jetons {
        std::vector<Jeton> liste;
        QStringList noms;

        qsizetype size() const { return qsizetype(liste.size()); }
        bool isEmpty() const { return liste.empty(); }
        const Jeton& operator[](qsizetype i) const { return liste[size_t(i)]; }
        const QString& nomDe(const Jeton& jeton) const { return noms[jeton.nom]; }
    };

    // How deep parentheses, signs, powers and functions may nest in one line: past this the
    // line is refused rather than risk the stack.
    static constexpr int kProfondeurMax = 200;

    ModeCalcul mode = ModeCalcul::classique;
    UniteAngle angle = UniteAngle::degres;
    std::optional<double> dernierResultat;

    // The value of a line; on success it also becomes the last result. Throws ErreurCalcul.
    double evaluer(const QString& texte);

    static Jetons decouper(const QString& texte);
    static QString diagnosticReste(const Jetons& jetons, qsizetype position);
    static std::optional<FonctionCalcul> fonctionNommee(const QString& mot);
    // Lower case and without accents, under the French rules.
    static QString plier(const QString& mot);

    void exigerScientifique(const QString& sujet) const;
    double appliquer(FonctionCalcul fonction, double x) const;

private:
    struct EtatAnalyse {
        const Jetons& jetons;
        // The list itself, read once per token: a long line is read a million times here.
        const Jeton* liste = jetons.liste.data();
        qsizetype taille = jetons.size();
        qsizetype position = 0;
        int profondeur = 0;

        const Jeton* suivant() const { return position < taille ? &liste[position] : nullptr; }
        // The next token's sign, or 0 past the end or on a token that is not an operator.
        char16_t signeSuivant() const { return position < taille ? liste[position].signe : char16_t(0); }
        bool estSigne(char16_t signe) const { return signeSuivant() == signe; }
    };

    double lireSomme(EtatAnalyse& etat);
    std::pair<double, bool> lireTerme(EtatAnalyse& etat);
    std::pair<double, bool> lireUnaire(EtatAnalyse& etat);
    std::pair<double, bool> lirePostfixe(EtatAnalyse& etat);
    double lirePrimaire(EtatAnalyse& etat);
    double lireNom(EtatAnalyse& etat, const QString& nom);
};

// The factorial of a whole number from 0 to 170, as a running product. Throws ErreurCalcul.
double factorielle(double x);

#pragma once

#include "app/Graphemes.h"
#include "calculator/ErreurCalcul.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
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
    // One token of a line.
    struct Jeton {
        enum class Genre : quint8 { nombre, operateur, nom, ouvrante, fermante };
        Genre genre = Genre::nombre;
        char16_t signe = 0; // operator, after normalisation: + - * / ^ ! %; 0 on any other token
        qint32 nom = -1;    // word: index in LecteurJetons::nomDe
        double valeur = 0;  // number
    };

    // Reads a line token by token as the parser asks for them: a pasted line of a million signs
    // is never held whole, only its few distinct words. Throws ErreurCalcul on a character the
    // calculator does not know.
    class LecteurJetons {
    public:
        // Reads the first tokens.
        explicit LecteurJetons(const QString& texte);
        LecteurJetons(const LecteurJetons&) = delete;
        LecteurJetons& operator=(const LecteurJetons&) = delete;

        // The next token (nullptr at the end of the line), valid until `avancer`.
        const Jeton* suivant() const { return m_rendus < m_enAttente ? &m_lot[size_t(m_rendus)] : nullptr; }
        // The token after it, or nullptr.
        const Jeton* apres() const { return m_rendus + 1 < m_enAttente ? &m_lot[size_t(m_rendus + 1)] : nullptr; }
        // Its sign, or 0.
        char16_t signeApres() const {
            const Jeton* jeton = apres();
            return jeton ? jeton->signe : char16_t(0);
        }
        void avancer() {
            if (++m_rendus + 1 >= m_enAttente)
                recharger();
        }
        // Reads what is left of the line for its errors alone: a sign the calculator does not
        // know anywhere on the line is what the user hears, before any other fault.
        void lireJusquAuBout();
        const QString& nomDe(const Jeton& jeton) const { return m_noms[jeton.nom]; }
        // What an error sentence quotes of the user's line: a pasted run of thousands of letters
        // would otherwise be shown and spoken whole.
        static QString citer(const QString& extrait);

    private:
        // Keeps the next two tokens at hand, reading a batch further when the line goes on.
        void recharger();
        void produire();
        void nommer(const QString& nom);

        const QString& m_texte;
        Graphemes m_graphemes;
        qsizetype m_position = 0;
        bool m_echec = false;
        QStringList m_noms;
        // Kept from one number or word to the next: a long line holds a great many of them.
        std::string m_nombre;
        QString m_mot;
        // Tokens are read a batch ahead of the parser; a character may stand for two ("²" is "^ 2").
        static constexpr int kLot = 256;
        std::array<Jeton, kLot> m_lot;
        int m_enAttente = 0; // tokens in the batch
        int m_rendus = 0;    // of which the parser has gone past
    };

    // How deep parentheses, signs, powers and functions may nest in one line: past this the
    // line is refused rather than risk the stack.
    static constexpr int kProfondeurMax = 200;

    ModeCalcul mode = ModeCalcul::classique;
    UniteAngle angle = UniteAngle::degres;
    std::optional<double> dernierResultat;

    // The value of a line; on success it also becomes the last result. Throws ErreurCalcul.
    double evaluer(const QString& texte);

    // What a token left over after a whole calculation means to the user (none: nullptr).
    static QString diagnosticReste(const Jeton* reste);
    static std::optional<FonctionCalcul> fonctionNommee(const QString& mot);
    // Lower case and without accents, under the French rules.
    static QString plier(const QString& mot);

    void exigerScientifique(const QString& sujet) const;
    double appliquer(FonctionCalcul fonction, double x) const;

private:
    // The parser sees the next token and the one after it, never further.
    struct EtatAnalyse {
        LecteurJetons& lecteur;
        int profondeur = 0;

        const Jeton* suivant() const { return lecteur.suivant(); }
        // The next token's sign, or 0 past the end or on a token that is not an operator.
        char16_t signeSuivant() const {
            const Jeton* jeton = suivant();
            return jeton ? jeton->signe : char16_t(0);
        }
        char16_t signeApres() const { return lecteur.signeApres(); }
        bool estSigne(char16_t signe) const { return signeSuivant() == signe; }
        void avancer() { lecteur.avancer(); }
    };

    // A term that is a lone number (nothing after it binds tighter than + and -), taken at once
    // with the levels lireTerme would count; false leaves it to lireTerme.
    bool lireNombreSeul(EtatAnalyse& etat, double& valeur);
    double lireSomme(EtatAnalyse& etat);
    std::pair<double, bool> lireTerme(EtatAnalyse& etat);
    std::pair<double, bool> lireUnaire(EtatAnalyse& etat);
    std::pair<double, bool> lirePostfixe(EtatAnalyse& etat);
    double lirePrimaire(EtatAnalyse& etat);
    double lireNom(EtatAnalyse& etat, QString nom);
};

// The factorial of a whole number from 0 to 170, as a running product. Throws ErreurCalcul.
double factorielle(double x);

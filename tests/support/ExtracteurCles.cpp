/*
 * Finds translation keys by splitting C++ source into simple tokens, then looking for a known
 * name, an opening bracket and a string in a row. Nothing is preprocessed or parsed further, so
 * calls in disabled code count too. Comments leave no token, which lets them stand between the
 * three. The line number is carried through the splitting, including inside strings and comments,
 * so that each key can be traced to its place.
 */
#include "support/ExtracteurCles.h"

#include "platform/Hexadecimal.h"
#include "support/FichiersTest.h"

#include <QDirIterator>

namespace {
// Numbers and character literals become Autre with no text: their value is of no use, but they
// must stay in the list to keep their neighbours from looking adjacent.
struct Jeton {
    enum Genre { Identifiant, Chaine, Ponctuation, Autre } genre;
    QByteArray texte;
    int ligne;
};

// ASCII letters alone; a byte of an accented letter outside a string ends up as punctuation.
bool debutIdentifiant(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool suiteIdentifiant(char c) {
    return debutIdentifiant(c) || (c >= '0' && c <= '9');
}
void ajouterUtf8(QByteArray& sortie, uint code) {
    const char32_t point = char32_t(code);
    sortie += QString::fromUcs4(&point, 1).toUtf8();
}

// Decodes an ordinary string literal starting after its opening quote; `i` ends after the closing one.
QByteArray lireChaine(const QByteArray& s, qsizetype& i, int& ligne) {
    QByteArray sortie;
    const qsizetype n = s.size();
    while (i < n && s[i] != '"') {
        char c = s[i];
        // The newline is left unread, so that the caller counts it.
        if (c == '\n') { // unterminated: stop at the line's end
            return sortie;
        }
        if (c != '\\') {
            sortie += c;
            ++i;
            continue;
        }
        // A backslash that ends the source has nothing to escape; the step after the loop moves
        // past it.
        if (i + 1 >= n)
            break;
        const char e = s[i + 1];
        i += 2;
        switch (e) {
        case 'n':
            sortie += '\n';
            break;
        case 't':
            sortie += '\t';
            break;
        case 'r':
            sortie += '\r';
            break;
        case 'a':
            sortie += '\a';
            break;
        case 'b':
            sortie += '\b';
            break;
        case 'f':
            sortie += '\f';
            break;
        case 'v':
            sortie += '\v';
            break;
        // Adds nothing to the text, but the line must be counted or all later keys would be
        // reported too high up.
        case '\n':
            ++ligne;
            break; // line continuation
        // Takes as many digits as follow, keeping the low byte: \x41 gives 4, then 4 * 16 + 1 =
        // 65, "A".
        case 'x': {
            int valeur = 0;
            while (i < n && valeurHexa(s[i]) >= 0)
                valeur = (valeur * 16 + valeurHexa(s[i++])) & 0xff;
            sortie += char(valeur);
            break;
        }
        case 'u':
        case 'U': {
            const int chiffres = e == 'u' ? 4 : 8;
            uint code = 0;
            for (int k = 0; k < chiffres && i < n && valeurHexa(s[i]) >= 0; ++k)
                code = code * 16 + uint(valeurHexa(s[i++]));
            ajouterUtf8(sortie, code);
            break;
        }
        default:
            // At most three octal digits, the first already read: \101 gives 1, 8, then 65, "A".
            if (e >= '0' && e <= '7') {
                int valeur = e - '0';
                for (int k = 0; k < 2 && i < n && s[i] >= '0' && s[i] <= '7'; ++k)
                    valeur = valeur * 8 + (s[i++] - '0');
                sortie += char(valeur);
            } else {
                sortie += e; // \" \\ \' \?
            }
        }
    }
    if (i < n)
        ++i; // closing quote
    return sortie;
}

QList<Jeton> decouper(const QByteArray& s) {
    QList<Jeton> jetons;
    const qsizetype n = s.size();
    int ligne = 1;
    qsizetype i = 0;
    while (i < n) {
        const char c = s[i];
        if (c == '\n') {
            ++ligne;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            i += 2;
            while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) {
                if (s[i] == '\n')
                    ++ligne;
                ++i;
            }
            // May go past the end when the comment is never closed; the loop's test on i then
            // stops the splitting.
            i += 2;
        } else if (c >= '0' && c <= '9') {
            // Numbers, digit separators (1'000) included.
            while (i < n && (suiteIdentifiant(s[i]) || s[i] == '.' || s[i] == '\''))
                ++i;
            jetons.append({Jeton::Autre, {}, ligne});
        } else if (debutIdentifiant(c)) {
            const qsizetype debut = i;
            while (i < n && suiteIdentifiant(s[i]))
                ++i;
            const QByteArray mot = s.mid(debut, i - debut);
            const bool prefixe = mot == "u8" || mot == "u" || mot == "U" || mot == "L";
            // An encoding prefix must be seen together with its quote, or it would become an
            // identifier between the bracket and the string, and the key would be missed.
            const bool brut = mot == "R" || mot == "u8R" || mot == "uR" || mot == "UR" || mot == "LR";
            if (i < n && s[i] == '"' && brut) {
                // R"delim( ... )delim"
                const qsizetype ouverture = s.indexOf('(', i);
                // For R"x(a)x" the delimiter is x, the closing mark is )x" and the content is a.
                // If the mark is never found, the rest of the source belongs to the string.
                const QByteArray delimiteur = s.mid(i + 1, ouverture - i - 1);
                const QByteArray fin = ')' + delimiteur + '"';
                const qsizetype fermeture = ouverture < 0 ? -1 : s.indexOf(fin, ouverture + 1);
                const qsizetype arret = fermeture < 0 ? n : fermeture + fin.size();
                const QByteArray contenu = ouverture < 0
                                               ? QByteArray()
                                               : s.mid(ouverture + 1, (fermeture < 0 ? n : fermeture) - ouverture - 1);
                jetons.append({Jeton::Chaine, contenu, ligne});
                // Counted after the token is added, so the token keeps the line on which it
                // starts.
                ligne += int(s.mid(i, arret - i).count('\n'));
                i = arret;
            } else if (i < n && s[i] == '"' && prefixe) {
                ++i;
                // Saved first, because reading the string can advance the line.
                const int depart = ligne;
                jetons.append({Jeton::Chaine, lireChaine(s, i, ligne), depart});
            } else {
                jetons.append({Jeton::Identifiant, mot, ligne});
            }
        } else if (c == '"') {
            ++i;
            const int depart = ligne;
            jetons.append({Jeton::Chaine, lireChaine(s, i, ligne), depart});
        } else if (c == '\'') {
            ++i;
            // An escape is stepped over whole, so '\'' does not end early. A quote mark written as
            // a character must not open a string either.
            while (i < n && s[i] != '\'' && s[i] != '\n')
                i += s[i] == '\\' ? 2 : 1;
            ++i;
            jetons.append({Jeton::Autre, {}, ligne});
        } else {
            // One token per character: "::" gives two.
            jetons.append({Jeton::Ponctuation, QByteArray(1, c), ligne});
            ++i;
        }
    }
    return jetons;
}
} // namespace

QList<ExtracteurCles::Cle> ExtracteurCles::extraire(const QByteArray& source, const QString& fichier) {
    QList<Cle> cles;
    const QList<Jeton> jetons = decouper(source);
    for (qsizetype k = 0; k + 2 < jetons.size(); ++k) {
        const Jeton& nom = jetons[k];
        if (nom.genre != Jeton::Identifiant)
            continue;
        // The brace form is accepted for TexteTraduit alone; the other two names need a
        // parenthesis.
        const bool accolade = nom.texte == "TexteTraduit";
        if (nom.texte != "traduire" && nom.texte != "cleTraduction" && !accolade)
            continue;
        const Jeton& ouvrant = jetons[k + 1];
        if (ouvrant.genre != Jeton::Ponctuation || !(ouvrant.texte == "(" || (accolade && ouvrant.texte == "{")))
            continue;
        qsizetype j = k + 2;
        // A call whose first argument is a variable gives no key, nor does a declaration.
        if (jetons[j].genre != Jeton::Chaine)
            continue;
        QByteArray texte;
        // The line of the first literal, which may be below that of the name.
        const int ligne = jetons[j].ligne;
        // "Save " "all" becomes the key "Save all". Bytes are joined before the UTF-8 decoding, so
        // a character split between two literals comes out whole.
        while (j < jetons.size() && jetons[j].genre == Jeton::Chaine)
            texte += jetons[j++].texte;
        cles.append({QString::fromUtf8(texte), fichier, ligne});
    }
    return cles;
}

QList<ExtracteurCles::Cle> ExtracteurCles::extraireDossier(const QString& dossier) {
    QList<Cle> cles;
    QDirIterator it(dossier, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList fichiers;
    while (it.hasNext())
        fichiers << it.next();
    // The iterator promises no order; sorting keeps the list the same from one machine to another.
    fichiers.sort();
    // Cuts the folder and its slash: under /a/src, /a/src/ui/x.cpp gives ui/x.cpp. The folder must
    // be passed without a trailing slash, or the first letter would go too.
    for (const QString& chemin : fichiers)
        cles << extraire(lireFichier(chemin), chemin.mid(dossier.size() + 1));
    return cles;
}

// CORVELUNE_SOURCES must be defined by the build as a quoted string, since it is joined to "/src"
// at compile time.
QString ExtracteurCles::dossierSources() {
    return QStringLiteral(CORVELUNE_SOURCES "/src");
}

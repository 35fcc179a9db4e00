#pragma once

// A forward reader of JSON text, for the large files read in one go (a browser's bookmarks, the
// sealed list of sites): Qt's parser builds a tree of every value, which costs more than the
// rest of those reads. It accepts only a strict part of JSON, always one that Qt's parser reads
// the same way: whatever it is unsure of (a lone surrogate, a number beyond plain decimals,
// nesting past kNiveauMax) makes it fail, and the caller then reads the text with Qt.
//   LectureJson json(octets);
//   if (json.caractere('[')) …; QString t; if (!json.texte(t)) return std::nullopt;
// Every call skips the whitespace before its token; a false answer leaves the reader unusable.

#include <QByteArrayView>
#include <QString>

class LectureJson {
public:
    static constexpr int kNiveauMax = 512;

    explicit LectureJson(QByteArrayView texte);

    // The next character after the whitespace, without taking it; 0 at the end.
    char prochain();
    // Takes `c` when it comes next.
    bool caractere(char c);
    // Only whitespace remains.
    bool fini();
    // A string, its escapes decoded.
    bool texte(QString& sortie);
    // A key without escapes, as its bytes.
    bool cle(QByteArrayView& sortie);
    // Any value, checked and passed over; `niveau` is the nesting of the value.
    bool sauterValeur(int niveau);
    // The members of an object whose "{" was just taken, through its "}": `membre(cle)` reads
    // each value. The keys must come sorted and each once, as a QJsonObject holds them (browsers
    // and Qt write them so): otherwise false, for a repeated key or another order would make Qt
    // keep or visit other members.
    template <typename Membre> bool membresTries(Membre&& membre) {
        if (caractere('}'))
            return true;
        QByteArrayView precedente;
        bool premiere = true;
        do {
            QByteArrayView nom;
            if (!cle(nom) || !caractere(':') || (!premiere && !(precedente < nom)) || !membre(nom))
                return false;
            premiere = false;
            precedente = nom;
        } while (caractere(','));
        return caractere('}');
    }

private:
    // Where the run of plain string bytes from `pos` ends.
    const char* finDuMorceau(const char* pos) const;
    bool nombre();
    bool litteral(QByteArrayView mot);
    // Without a destination, the string is only checked.
    bool lireTexte(QString* sortie);
    bool echappement(QString* sortie);

    const char* m_pos;
    const char* m_fin;
    // Checked once for the whole text: the strings and keys are then taken as they stand.
    bool m_utf8;
};

#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

// A JSON text read in one pass, member by member, without building a document: the caller takes
// the values it wants and the rest is only checked (a browser's bookmarks, a sealed list of sites,
// a page of Google contacts: Qt's document of every value costs more than the rest of those reads).
// It accepts exactly what QJsonDocument::fromJson accepts (a leading byte-order mark, raw control
// characters and unknown escapes in strings, lone \u surrogates, numbers such as ".5" or "1.",
// nesting up to 1 024 levels) and gives the same texts, so that its readers answer as Qt's would.
// Every reading function returns false once the text is not JSON; the reading then stops.
//
//     LecteurJson json(octets);
//     json.lireDocument([&](const CleJson& cle) {
//         return cle == QLatin1StringView("nom") && json.genre() == LecteurJson::Genre::texte
//                    ? json.lireTexte(nom) : json.sauter();
//     });
class CleJson {
public:
    CleJson(QByteArrayView brut, bool echappee) : m_brut(brut), m_echappee(echappee) {}
    // The key as written equals `nom` once its escapes are undone.
    bool operator==(QLatin1StringView nom) const;
    // The bytes between the quotes, and whether they hold an escape.
    QByteArrayView brut() const { return m_brut; }
    bool echappee() const { return m_echappee; }

private:
    QByteArrayView m_brut; // between the quotes
    bool m_echappee;
};

class LecteurJson {
public:
    enum class Genre { objet, tableau, texte, nombre, booleen, nul };

    // The bytes stay with the caller while they are read.
    explicit LecteurJson(QByteArrayView octets);

    // The text is one object or array and nothing after it; `surRacine()` reads it, standing on it.
    template <typename SurRacine> bool lireRacine(SurRacine&& surRacine);
    // The text is one object and nothing after it; `surMembre(cle)` reads or skips each member's value.
    template <typename SurMembre> bool lireDocument(SurMembre&& surMembre) {
        return lireRacine([&] { return genre() == Genre::objet && lireObjet(surMembre); });
    }
    // The kind of the value the reader stands on (inside `surRacine`, `surMembre` or `surElement`),
    // told by its first character: reading or skipping it checks the rest.
    Genre genre() const;
    // The object it stands on; `surMembre(cle)` reads or skips each member's value, in order.
    template <typename SurMembre> bool lireObjet(SurMembre&& surMembre);
    // The same, for a caller that visits the members in the order a QJsonObject keeps them: the keys
    // must come without escapes, each once, their bytes in increasing order (as browsers and Qt
    // write them). Any other object gives false as a text that is not JSON does: the caller then
    // reads the text with Qt's parser.
    template <typename SurMembre> bool lireObjetTrie(SurMembre&& surMembre);
    // The array it stands on; `surElement()` reads or skips each element.
    template <typename SurElement> bool lireTableau(SurElement&& surElement);
    // The string it stands on.
    bool lireTexte(QString& texte);
    // Any value, checked and passed.
    bool sauter();

private:
    static constexpr int kProfondeurMax = 1024;

    bool sauterBlancs(); // false at the end of the text
    char jetonSuivant(); // the next character after white space, taken; 0 at the end
    bool entrer();       // one more level, within the limit
    bool texteBrut(QByteArrayView& brut, bool& echappe);
    bool sauterNombre();
    bool sauterMot(const char* reste);

    const char* m_position;
    const char* m_fin;
    int m_profondeur = 0;
};

template <typename SurRacine> bool LecteurJson::lireRacine(SurRacine&& surRacine) {
    if (m_fin - m_position >= 3 && m_position[0] == '\xEF' && m_position[1] == '\xBB' && m_position[2] == '\xBF')
        m_position += 3;
    if (!sauterBlancs() || (*m_position != '{' && *m_position != '[') || !surRacine())
        return false;
    return !sauterBlancs();
}

template <typename SurMembre> bool LecteurJson::lireObjet(SurMembre&& surMembre) {
    ++m_position; // "{"
    if (!entrer())
        return false;
    char jeton = jetonSuivant();
    while (jeton == '"') {
        QByteArrayView brut;
        bool echappee = false;
        if (!texteBrut(brut, echappee) || jetonSuivant() != ':' || !sauterBlancs() ||
            !surMembre(CleJson(brut, echappee)))
            return false;
        jeton = jetonSuivant();
        if (jeton != ',')
            break;
        jeton = jetonSuivant();
        if (jeton == '}')
            return false;
    }
    --m_profondeur;
    return jeton == '}';
}

template <typename SurMembre> bool LecteurJson::lireObjetTrie(SurMembre&& surMembre) {
    QByteArrayView precedente;
    bool premiere = true;
    return lireObjet([&](const CleJson& cle) {
        if (cle.echappee() || (!premiere && !(precedente < cle.brut())))
            return false;
        premiere = false;
        precedente = cle.brut();
        return surMembre(cle);
    });
}

template <typename SurElement> bool LecteurJson::lireTableau(SurElement&& surElement) {
    ++m_position; // "["
    if (!entrer() || !sauterBlancs())
        return false;
    if (*m_position == ']') {
        ++m_position;
        --m_profondeur;
        return true;
    }
    for (;;) {
        if (!sauterBlancs() || !surElement())
            return false;
        const char jeton = jetonSuivant();
        if (jeton == ']')
            break;
        if (jeton != ',')
            return false;
    }
    --m_profondeur;
    return true;
}

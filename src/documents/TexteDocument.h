#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What one document may yield: beyond this many characters (32 MiB in memory) the text view and
// the screen reader would be swamped, and a small compressed file could take gigabytes.
inline constexpr qsizetype kCaracteresMaxDocument = 16LL * 1024 * 1024;

// The text of a document, or why there is none: unreadable, too large to be read, or its reading
// engine absent (one of the install's own files). Used like an optional text.
class TexteDocument {
public:
    TexteDocument() = default;
    TexteDocument(std::nullopt_t) {}
    TexteDocument(QString texte) : m_texte(std::move(texte)) {}
    TexteDocument(std::optional<QString> texte) : m_texte(std::move(texte)) {}

    static TexteDocument tropGrand() {
        TexteDocument resultat;
        resultat.m_tropGrand = true;
        return resultat;
    }

    static TexteDocument sansMoteur() {
        TexteDocument resultat;
        resultat.m_sansMoteur = true;
        return resultat;
    }

    explicit operator bool() const { return m_texte.has_value(); }
    bool has_value() const { return m_texte.has_value(); }
    bool estTropGrand() const { return m_tropGrand; }
    bool estSansMoteur() const { return m_sansMoteur; }
    const QString& operator*() const { return *m_texte; }
    const QString* operator->() const { return &*m_texte; }
    template <class Autre> QString value_or(Autre&& autre) const {
        return m_texte.value_or(QString(std::forward<Autre>(autre)));
    }

private:
    std::optional<QString> m_texte;
    bool m_tropGrand = false;
    bool m_sansMoteur = false;
};

// The foot and end notes that wait for the end of the paragraph calling them.
class NotesEnAttente {
public:
    void ajouter(const QString& note) {
        m_notes.append(note);
        m_taille += note.size();
    }
    // Characters they hold, counted in what the document yields.
    qsizetype taille() const { return m_taille; }
    // Writes each on a line of its own, marked as a note, and forgets them; stops once `texte`
    // is past `max` characters.
    void ecrire(QString& texte, qsizetype max);

private:
    QStringList m_notes;
    qsizetype m_taille = 0;
};

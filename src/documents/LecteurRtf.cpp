/*
 * Reads RTF in a single forward pass and gives its text. Text bytes gather in a buffer and are
 * decoded together, while braces save and restore a small state that tells whether content is
 * skipped, belongs to a note or sits in a table. That state also picks the buffer text goes to, so
 * gathered bytes have to be flushed before it changes and before a character is added directly. A
 * note is queued when its group closes and written after the paragraph or row that calls it. A
 * Lecteur serves one document and one call to lire().
 */
#include "documents/LecteurRtf.h"

#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <memory>

namespace {

// Deeper nesting than this is not a real document (and would exhaust a naive reader).
constexpr int kProfondeurMax = 512;

// Destinations whose content is not part of the text.
const QSet<QByteArray>& destinationsIgnorees() {
    // Built once, on first use. Names are matched exactly, upper and lower case included.
    static const QSet<QByteArray> ensemble = {"fonttbl",      "colortbl",
                                              "stylesheet",   "info",
                                              "pict",         "object",
                                              "objdata",      "fldinst",
                                              "listtable",    "listoverridetable",
                                              "revtbl",       "rsidtbl",
                                              "generator",    "xmlnstbl",
                                              "themedata",    "colorschememapping",
                                              "latentstyles", "datastore",
                                              "filetbl",      "header",
                                              "headerl",      "headerr",
                                              "headerf",      "footer",
                                              "footerl",      "footerr",
                                              "footerf",      "private",
                                              "pgdsctbl",     "shppict",
                                              "nonshppict",   "xe",
                                              "tc",           "bkmkstart",
                                              "bkmkend",      "template",
                                              "userprops",    "docvar",
                                              "mmathPr",      "nonesttables"};
    return ensemble;
}

// Pending text bytes are decoded in pieces of this size at most.
constexpr qsizetype kOctetsEnAttenteMax = 64 * 1024;

// Copied at each opening brace and restored at the closing one, so whatever a group changes ends
// with it.
struct Etat {
    bool ignorer = false;
    bool note = false;   // inside a foot or end note
    bool tableau = false; // \intbl: the paragraph is in a table cell
    int sautUnicode = 1; // \ucN: fallback characters that follow each \uN
};

class Lecteur {
public:
    // The bytes are borrowed, not copied, and must outlive the reader.
    Lecteur(const QByteArray& octets, qsizetype caracteresMax) : m_octets(octets), m_max(caracteresMax) {}

    TexteDocument lire() {
        QList<Etat> pile;
        // An alias of the member, not a copy: sortie() and the helpers have to see each change
        // made in the loop.
        Etat& etat = m_etat;
        int aSauter = 0; // fallback characters still to skip after a \uN
        const qsizetype n = m_octets.size();
        qsizetype i = 0;
        while (i < n) {
            // Bytes not yet decoded are left out of this sum; there are at most 64 KiB of them,
            // and the check after the loop covers the last ones.
            if (m_texte.size() + m_note.size() + m_notesEnAttente.taille() > m_max)
                return TexteDocument::tropGrand();
            const char c = m_octets[i];
            if (c == '{') {
                if (pile.size() >= kProfondeurMax)
                    return std::nullopt;
                // Flushed while the state they were read under still holds.
                vider();
                pile.append(etat);
                aSauter = 0;
                ++i;
                // "{\*\name": an optional destination, skipped when unknown (always, here).
                if (i + 1 < n && m_octets[i] == '\\' && m_octets[i + 1] == '*')
                    etat.ignorer = true;
                continue;
            }
            if (c == '}') {
                if (pile.isEmpty())
                    break; // end of the document (anything after is ignored)
                // Must come before the state is restored: the last bytes of a note would otherwise
                // go to the body.
                vider();
                // Groups nested in a note inherit the flag, so closing one of them leaves it set.
                // It drops only when the group that started the note closes, and the note is
                // complete then.
                const bool etaitNote = etat.note;
                etat = pile.takeLast();
                if (etaitNote && !etat.note)
                    finirNote();
                aSauter = 0;
                ++i;
                continue;
            }
            if (c == '\r' || c == '\n') {
                // Line breaks in the source are only layout; those of the text come from control
                // words.
                ++i;
                continue;
            }
            if (c != '\\') {
                // A plain byte uses up one fallback character, whether or not its group is
                // skipped.
                if (aSauter > 0)
                    --aSauter;
                else if (!etat.ignorer) {
                    m_octetsEnAttente.append(c);
                    if (m_octetsEnAttente.size() >= kOctetsEnAttenteMax)
                        vider();
                }
                ++i;
                continue;
            }
            // A control symbol or word.
            ++i;
            if (i >= n)
                break;
            const char s = m_octets[i];
            if (!isalpha(static_cast<unsigned char>(s))) {
                ++i;
                if (s == '\'') {
                    if (i + 2 > n)
                        break;
                    bool ok = false;
                    // Two hexadecimal digits give one byte: \'e9 adds 0xE9, which is "é" in code
                    // page 1252. It joins the pending bytes instead of being decoded alone, since
                    // it may be half of a two-byte character.
                    const int valeur = m_octets.mid(i, 2).toInt(&ok, 16);
                    i += 2;
                    if (aSauter > 0) {
                        --aSauter;
                        continue;
                    }
                    if (ok && !etat.ignorer)
                        m_octetsEnAttente.append(char(valeur));
                    continue;
                }
                if (aSauter > 0) {
                    --aSauter;
                    continue;
                }
                if (etat.ignorer)
                    continue;
                switch (s) {
                case '\\':
                case '{':
                case '}':
                    m_octetsEnAttente.append(s);
                    break;
                case '~':
                    ajouter(QChar(0x00A0));
                    break;
                case '_':
                    ajouter(QChar(0x2011));
                    break;
                case '\r':
                case '\n':
                    ajouter(u'\n');
                    break;
                default: // "\-" optional hyphen, "\:" index subentry, "\*" handled above
                    break;
                }
                continue;
            }
            const qsizetype debutMot = i;
            while (i < n && isalpha(static_cast<unsigned char>(m_octets[i])) && i - debutMot < 32)
                ++i;
            const QByteArray mot = m_octets.mid(debutMot, i - debutMot);
            bool aParametre = false;
            long long parametre = 0;
            const qsizetype debutNombre = i;
            if (i < n && (m_octets[i] == '-' || isdigit(static_cast<unsigned char>(m_octets[i])))) {
                ++i;
                // At most eleven characters, sign included, so the number fits a long long. A "-"
                // without digits leaves aParametre false.
                while (i < n && isdigit(static_cast<unsigned char>(m_octets[i])) && i - debutNombre < 11)
                    ++i;
                parametre = m_octets.mid(debutNombre, i - debutNombre).toLongLong(&aParametre);
            }
            if (i < n && m_octets[i] == ' ')
                ++i; // the delimiter space belongs to the control word

            // Handled before the fallback and skip tests, because raw data may contain braces and
            // backslashes that would upset the group count, even inside a skipped picture.
            if (mot == "bin") {
                // Raw binary data of the given length: skipped, never past the end.
                const long long longueur = aParametre ? std::max(0LL, parametre) : 0;
                // With \bin1000 and 40 bytes left, the position moves by 40.
                i += qsizetype(std::min<long long>(longueur, n - i));
                continue;
            }
            // A whole control word, with its parameter, counts as one fallback character.
            if (aSauter > 0) {
                --aSauter;
                continue;
            }
            // The end of a nested table's row sits inside its (skipped) properties.
            if (mot == "nestrow") {
                finirLigneTableau();
                continue;
            }
            // The rest of the group is skipped; its closing brace brings the earlier state back.
            if (destinationsIgnorees().contains(mot)) {
                etat.ignorer = true;
                continue;
            }
            if (mot == "ansicpg" && aParametre) {
                m_pageDeCode = int(parametre);
                continue;
            }
            if (mot == "uc" && aParametre) {
                etat.sautUnicode = int(std::clamp(parametre, 0LL, 16LL));
                continue;
            }
            if (mot == "u" && aParametre) {
                if (!etat.ignorer) {
                    // Values are written as signed 16-bit numbers: -10179 becomes 55357, or
                    // 0xD83D, the first half of a surrogate pair.
                    const char16_t unite = char16_t(parametre < 0 ? parametre + 65536 : parametre);
                    ajouter(QChar(unite));
                }
                aSauter = etat.sautUnicode;
                continue;
            }
            // The words handled above keep their effect in skipped groups; those below produce
            // text or set flags for it.
            if (etat.ignorer)
                continue;
            if (mot == "footnote") {
                // The body text read so far has to reach m_texte before the flag redirects output
                // to the note.
                vider();
                etat.note = true;
            } else if (mot == "intbl")
                etat.tableau = true;
            else if (mot == "pard")
                etat.tableau = false;
            else if (mot == "par" && etat.tableau && !etat.note) {
                // Paragraphs of one cell share its line, as in the other table readers.
                vider();
                // No space at the start of the text or after a tab or line break, so an empty
                // first paragraph does not shift the cell's content.
                if (!m_texte.isEmpty() && !m_texte.back().isSpace())
                    ajouter(u' ');
            } else if (mot == "par" || mot == "sect" || mot == "page") {
                ajouter(u'\n');
                // Inside a note the line break stays in the note's buffer and is folded into a
                // space later.
                if (!etat.note)
                    ecrireNotes();
            } else if (mot == "row") {
                finirLigneTableau();
            } else if (mot == "line")
                ajouter(u'\n');
            else if (mot == "cell" || mot == "nestcell") {
                vider();
                // Removes the space left by a paragraph mark that closes the cell, so that
                // "a\par\cell" gives "a" and a tab.
                while (m_texte.endsWith(u' '))
                    m_texte.chop(1);
                ajouter(u'\t');
            } else if (mot == "tab")
                ajouter(u'\t');
            else if (mot == "emdash")
                ajouter(QChar(0x2014));
            else if (mot == "endash")
                ajouter(QChar(0x2013));
            else if (mot == "bullet")
                ajouter(QChar(0x2022));
            else if (mot == "lquote")
                ajouter(QChar(0x2018));
            else if (mot == "rquote")
                ajouter(QChar(0x2019));
            else if (mot == "ldblquote")
                ajouter(QChar(0x201C));
            else if (mot == "rdblquote")
                ajouter(QChar(0x201D));
            else if (mot == "emspace" || mot == "enspace" || mot == "qmspace")
                ajouter(u' ');
        }
        // A truncated file may end inside a group, so the bytes, the open note and the queued
        // notes are written out here.
        vider();
        if (etat.note)
            finirNote();
        ecrireNotes();
        // Needed again because the last flush and the last notes come after the check in the loop.
        if (m_texte.size() > m_max)
            return TexteDocument::tropGrand();
        // \uN pairs make surrogates; a lone half is not text.
        QString texte = m_texte;
        for (qsizetype k = 0; k < texte.size(); ++k) {
            const QChar ch = texte.at(k);
            if (ch.isHighSurrogate() && k + 1 < texte.size() && texte.at(k + 1).isLowSurrogate()) {
                ++k;
                continue;
            }
            if (ch.isSurrogate())
                texte[k] = QChar(QChar::ReplacementCharacter);
        }
        return texte;
    }

private:
    // A note's text is kept apart until the paragraph that calls it ends.
    QString& sortie() { return m_etat.note ? m_note : m_texte; }

    // Flushing first keeps the order of the source: the pending bytes come before this character.
    void ajouter(QChar c) {
        vider();
        sortie().append(c);
    }

    // Bytes of text are decoded together, so that code pages of two bytes a character work.
    void vider() {
        if (m_octetsEnAttente.isEmpty())
            return;
        sortie() += decoder(m_octetsEnAttente);
        m_octetsEnAttente.clear();
    }

    void finirNote() {
        const QString note = m_note.simplified();
        m_note.clear();
        if (!note.isEmpty())
            m_notesEnAttente.ajouter(note);
    }

    void ecrireNotes() { m_notesEnAttente.ecrire(m_texte, m_max); }

    void finirLigneTableau() {
        vider();
        // A row that ends inside a note must not break the line of the body, which is still open.
        if (m_etat.note)
            return;
        // Removes each trailing tab, so empty cells at the end of a row vanish: "a\t\t\t" becomes
        // "a".
        while (m_texte.endsWith(u' ') || m_texte.endsWith(u'\t'))
            m_texte.chop(1);
        m_texte += u'\n';
        ecrireNotes();
    }

    QString decoder(const QByteArray& octets) {
        // The decoder is kept between calls because a full buffer may be cut in the middle of a
        // multi-byte character; it remembers the first part until the next piece. Only a change of
        // code page replaces it.
        if (!m_decodeur || m_pageDecodeur != m_pageDeCode) {
            m_pageDecodeur = m_pageDeCode;
            if (m_pageDeCode == 65001) {
                m_decodeur = std::make_unique<QStringDecoder>(QStringConverter::Utf8);
            } else {
                // Page 1251 asks for "windows-1251". When Qt has no decoder of that name, Latin-1
                // takes over and turns each byte into one character.
                const QByteArray nom = "windows-" + QByteArray::number(m_pageDeCode);
                m_decodeur = std::make_unique<QStringDecoder>(nom.constData());
                if (!m_decodeur->isValid())
                    m_decodeur = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
            }
        }
        return m_decodeur->decode(octets);
    }

    const QByteArray& m_octets;
    qsizetype m_max;
    Etat m_etat;
    QString m_note;
    NotesEnAttente m_notesEnAttente;
    QByteArray m_octetsEnAttente;
    QString m_texte;
    // Used for documents that declare no code page.
    int m_pageDeCode = 1252;
    int m_pageDecodeur = 0;
    std::unique_ptr<QStringDecoder> m_decodeur;
};

} // namespace

TexteDocument lireRtf(const QByteArray& octets, qsizetype caracteresMax) {
    // The signature must be at the very first byte; leading blanks or a byte-order mark make the
    // data count as not RTF.
    if (!octets.startsWith("{\\rtf"))
        return std::nullopt;
    return Lecteur(octets, caracteresMax).lire();
}

/*
 * Turns an OpenDocument or Word text, held in a zip archive, into plain text by streaming entries
 * from libarchive into an XML parser that hands tokens to small state machines. The two public
 * readers supply only a way to open the archive; lireArchive does the rest. Entries come in
 * archive order and cannot be revisited, so the archive is opened again for each walk: ODT content
 * or package lists, then the main part's relationships, then the notes, then the main part. Notes
 * come before the body because its references look them up by identifier. One Budget spans the
 * walks, so bytes unpacked add up across them.
 */
#include "documents/LecteurOffice.h"

#include "documents/AnalyseXml.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace {

constexpr QLatin1StringView kTypeOdt("application/vnd.oasis.opendocument.text");
// Block size for reading the archive from disk; the in-memory reader has no use for it.
constexpr qsizetype kTailleMorceau = 64 * 1024;
constexpr QByteArrayView kEspaceTexte("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Ouvreur = std::function<int(archive*)>;

// Unreadable and too large stay apart because callers treat them differently: unreadable Word
// notes are dropped and the document kept, while too large stops the whole reading.
enum class Issue { ok, illisible, tropGrand };

// What every entry read from one document shares: the limits and the bytes unpacked so far.
struct Budget {
    // Held by reference, so the limits must outlive the budget; lireArchive keeps both for the
    // length of one call.
    const LimitesOffice& limites;
    qint64 octets = 0;
};

// Walks the XML of the current entry as it is decompressed. The handler gets each token and
// answers false once the text it builds is too large; a DTD or broken XML is unreadable.
Issue parcourirEntree(archive* a, Budget& budget, const std::function<bool(const JetonXml&)>& surJeton) {
    // Counts this entry alone, while budget.octets goes on from the entries read before it.
    qint64 total = 0;
    bool tropGrand = false;
    // The read callback gives the number of bytes, 0 at the end of the entry, or -1 to stop. Since
    // -1 also stands for a damaged stream, tropGrand records which of the two it was.
    const AnalyseXml::Lecture lire = [&](char* tampon, int taille) {
        if (tropGrand)
            return -1;
        const la_ssize_t lus = archive_read_data(a, tampon, size_t(taille));
        if (lus < 0)
            return -1;
        total += lus;
        // What is counted is the bytes that come out of the decompressor, not the size the archive
        // declares, so a tiny entry that swells enormously is stopped within one buffer of the
        // limit. Reaching a limit exactly is still accepted.
        budget.octets += lus;
        if (total > budget.limites.octetsParEntree || budget.octets > budget.limites.octetsTotal) {
            tropGrand = true;
            return -1;
        }
        return int(lus);
    };
    AnalyseXml xml(surJeton);
    const AnalyseXml::Etat etat = xml.analyser(lire);
    // The size flag is tested first: a read cut short by the limit would otherwise pass for broken
    // XML. A handler that answered false also ends here, as too large.
    if (tropGrand || etat == AnalyseXml::Etat::arrete)
        return Issue::tropGrand;
    return etat == AnalyseXml::Etat::fini ? Issue::ok : Issue::illisible;
}

// Text from the parser, decoded straight into the text built: UTF-8 never takes fewer bytes
// than UTF-16 takes characters.
void ajouterUtf8(QString& texte, QByteArrayView octets) {
    const qsizetype avant = texte.size();
    // Room is made for the worst case, one UTF-16 unit per byte, then cut back below. "é" takes
    // two bytes for one unit, and a character outside the basic plane four bytes for two units.
    texte.resize(avant + octets.size());
    // A new decoder serves each fragment, so a fragment's start is not the document's start: a
    // byte-order mark found there is kept as a character instead of being swallowed.
    QStringDecoder decodeur(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* fin = decodeur.appendToBuffer(texte.data() + avant, octets);
    texte.resize(fin - texte.constData());
}

// One walk over the archive's entries, each handed by name to `surEntree`, which may read its
// data and set `fini` once it has all it needs.
Issue parcourirArchive(const Ouvreur& ouvrir, const LimitesOffice& limites,
                       const std::function<Issue(const QString& nom, archive* a, bool& fini)>& surEntree) {
    // The deleter closes and frees the archive on each way out of the walk, early returns
    // included.
    Archive a(archive_read_new(), &archive_read_free);
    // Only plain zip is enabled: another archive format, or a zip wrapped in an outer compression,
    // fails to open and counts as unreadable.
    archive_read_support_format_zip(a.get());
    archive_read_support_filter_none(a.get());
    if (ouvrir(a.get()) != ARCHIVE_OK)
        return Issue::illisible;
    archive_entry* entree = nullptr;
    // Headers are counted even when the entry has no usable name. With a limit of 10000, an
    // archive of exactly 10000 entries reaches its end normally, and the 10001st header makes it
    // too large.
    for (int compte = 0;; ++compte) {
        const int statut = archive_read_next_header(a.get(), &entree);
        if (statut == ARCHIVE_EOF)
            return Issue::ok;
        // A warning still leaves a usable entry, so only the other statuses end the walk.
        if (statut != ARCHIVE_OK && statut != ARCHIVE_WARN)
            return Issue::illisible;
        if (compte >= limites.entrees)
            return Issue::tropGrand;
        const char* nomBrut = archive_entry_pathname(entree);
        if (!nomBrut)
            continue;
        bool fini = false;
        // The callback may leave the data unread: libarchive skips what remains when the next
        // header is asked for.
        const Issue issue = surEntree(QString::fromUtf8(nomBrut), a.get(), fini);
        if (issue != Issue::ok || fini)
            return issue;
    }
}

// Accepts the usual namespace by its ending and the strict variant of the standard by its full
// address, so both kinds of DOCX are read alike.
bool espaceWord(QByteArrayView espace) {
    return espace.endsWith("wordprocessingml/2006/main") ||
           espace == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

// Text of a Word part: the main document, or the foot and end notes (`notes` set), each note
// kept by its identifier.
class TexteWord {
public:
    using Notes = QHash<QString, QString>;

    // The note tables are borrowed, not copied, and must outlive this object. They are null while
    // a notes part is itself being read.
    TexteWord(qsizetype caracteresMax, const Notes* notesBasPage, const Notes* notesFin)
        : m_max(caracteresMax), m_notesBasPage(notesBasPage), m_notesFin(notesFin) {}

    // Reading the notes part instead of the document.
    void lireNotes() { m_modeNotes = true; }

    // Takes one token and answers false once the text held passes the limit. Start tags open a
    // state or add a separator, end tags close it, and character data counts only inside a "t"
    // element, so the white space between tags stays out.
    bool jeton(const JetonXml& xml) {
        const NomXml nom = xml.nom;
        const bool w = estWord(xml.espace);
        if (xml.estDebut()) {
            if (!m_racineVue) {
                m_racineVue = true;
                // Only the first element is judged. A foreign root does not stop the parsing; the
                // caller asks estWord() afterwards and discards the text.
                m_racineWord = w && (m_modeNotes ? nom == "footnotes" || nom == "endnotes" : nom == "document");
            }
            // Inside a skipped element only the depth is tracked. For del > r > t it climbs 1, 2,
            // 3, and the three end tags bring it back to 0, where normal reading resumes.
            if (m_ignorer > 0) {
                ++m_ignorer;
                return true;
            }
            // Deleted runs, field codes, comment marks and the fallback copy of drawings.
            if ((w && (nom == "del" || nom == "instrText" || nom == "delText" || nom == "commentReference" ||
                       nom == "moveFrom")) ||
                nom == "Fallback") {
                m_ignorer = 1;
                return true;
            }
            if (!w)
                return true;
            // "tab" counts only inside a run, because the same element name also defines tab stops
            // in paragraph properties. In a table, a paragraph after the first of its cell is
            // preceded by a space: paragraphs "a" and "b" give "a b".
            if (nom == "t")
                m_dansTexte = true;
            else if (nom == "tab" && m_dansRun)
                m_texte += u'\t';
            else if (nom == "br" || nom == "cr")
                m_texte += u'\n';
            else if (nom == "noBreakHyphen")
                m_texte += u'-';
            else if (nom == "r")
                m_dansRun = true;
            else if (nom == "tc")
                m_paragraphesCellule = 0;
            else if (nom == "p" && m_profondeurTable > 0 && m_paragraphesCellule++ > 0)
                m_texte += u' ';
            else if (nom == "tbl")
                ++m_profondeurTable;
            else if (m_modeNotes && (nom == "footnote" || nom == "endnote")) {
                // The note's text is built at the end of m_texte from this position, then cut out
                // again at its end tag.
                m_idNote = identifiant(xml);
                m_debutNote = m_texte.size();
            } else if (!m_modeNotes && (nom == "footnoteReference" || nom == "endnoteReference")) {
                // A reference whose identifier has no entry in the table is passed over silently,
                // which is what happens when the notes part could not be read.
                const Notes* notes = nom == "footnoteReference" ? m_notesBasPage : m_notesFin;
                if (notes)
                    if (const auto note = notes->constFind(identifiant(xml)); note != notes->constEnd())
                        m_notesEnAttente.ajouter(*note);
            }
        } else if (xml.estFin()) {
            // This must come before the namespace test: start tags of other namespaces were
            // counted too, and skipping their end tags would leave the depth above zero.
            if (m_ignorer > 0) {
                --m_ignorer;
                return true;
            }
            if (!w)
                return true;
            if (nom == "t")
                m_dansTexte = false;
            else if (nom == "r")
                m_dansRun = false;
            else if (nom == "p" && m_profondeurTable == 0) {
                // Notes are written only after the line is closed, so each one follows the
                // paragraph that calls it instead of splitting it.
                m_texte += u'\n';
                ecrireNotes();
            } else if (nom == "tc")
                m_texte += u'\t';
            else if (nom == "tr") {
                // Each cell ends with a tab, so the last one is surplus: cells "a" and "b" give
                // "a\tb\t", cut to "a\tb". Only one is removed, which keeps the column of an empty
                // last cell.
                if (m_texte.endsWith(u'\t'))
                    m_texte.chop(1);
                m_texte += u'\n';
                // Notes called inside a nested table wait for the end of the outermost row, so
                // that they do not land in the middle of it.
                if (m_profondeurTable == 1)
                    ecrireNotes();
            } else if (nom == "tbl")
                --m_profondeurTable;
            else if (m_modeNotes && (nom == "footnote" || nom == "endnote")) {
                // A note's own paragraphs ended with line breaks; simplified() folds them into
                // spaces, since a note has to fit on one line.
                const QString note = m_texte.sliced(m_debutNote).simplified();
                m_texte.truncate(m_debutNote);
                if (!note.isEmpty()) {
                    // Once cut out of m_texte the note would no longer count towards the limit, so
                    // its length is kept here.
                    m_tailleNotes += note.size();
                    m_notes.insert(m_idNote, note);
                }
            }
        } else if (xml.estTexte() && m_dansTexte && m_ignorer == 0) {
            ajouterUtf8(m_texte, xml.texte);
        } else if (xml.type == JetonXml::Type::finDocument) {
            // Writes the notes whose call was not followed by the end of a paragraph or of an
            // outer table row.
            ecrireNotes();
        }
        // Pending notes count before they are written, so a body with many calls to a long note is
        // stopped early.
        return m_texte.size() + m_tailleNotes + m_notesEnAttente.taille() <= m_max;
    }

    bool estWord() const { return m_racineWord; }
    QString texte() const { return m_texte; }
    const Notes& notes() const { return m_notes; }

private:
    static QString identifiant(const JetonXml& xml) { return QString::fromUtf8(xml.attributDans(espaceWord, "id")); }

    // The parser hands the same namespace text for every element in it: checked once.
    bool estWord(QByteArrayView espace) {
        // Only address and length are compared, which spares a string comparison per token. A new
        // address merely costs a fresh check, but the parser's namespace text must stay in place
        // while it is in use.
        if (espace.data() != m_dernierEspace.data() || espace.size() != m_dernierEspace.size()) {
            m_dernierEspace = espace;
            m_dernierEstWord = espaceWord(espace);
        }
        return m_dernierEstWord;
    }

    void ecrireNotes() { m_notesEnAttente.ecrire(m_texte, m_max); }

    QString m_texte;
    QByteArrayView m_dernierEspace;
    bool m_dernierEstWord = false;
    qsizetype m_max;
    const Notes* m_notesBasPage;
    const Notes* m_notesFin;
    NotesEnAttente m_notesEnAttente;
    bool m_modeNotes = false;
    Notes m_notes;
    qsizetype m_tailleNotes = 0;
    QString m_idNote;
    qsizetype m_debutNote = 0;
    // Depth inside a skipped element; 0 means that text is being read.
    int m_ignorer = 0;
    int m_profondeurTable = 0;
    // Paragraphs seen so far in the current cell, reset when a cell opens.
    int m_paragraphesCellule = 0;
    bool m_dansTexte = false;
    bool m_dansRun = false;
    bool m_racineVue = false;
    bool m_racineWord = false;
};

// Text of an OpenDocument content.xml.
class TexteOdt {
public:
    explicit TexteOdt(qsizetype caracteresMax) : m_max(caracteresMax) {}

    // Same contract as TexteWord::jeton, but OpenDocument places a note's text inside the
    // paragraph that calls it, so one pass is enough and the note is diverted to m_note on the
    // way.
    bool jeton(const JetonXml& xml) {
        const NomXml nom = xml.nom;
        const bool texte = xml.espace == kEspaceTexte;
        const bool table = xml.espace == "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
        const bool office = xml.espace == "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
        if (xml.estDebut()) {
            if (m_ignorer > 0) {
                ++m_ignorer;
                return true;
            }
            if ((office && (nom == "annotation" || nom == "annotation-end")) ||
                (texte && (nom == "tracked-changes" || nom == "note-citation" || nom == "sequence-decls"))) {
                m_ignorer = 1;
                return true;
            }
            // Nothing is collected before the body element opens, which keeps styles and
            // declarations out of the text.
            if (office && nom == "text")
                m_dansCorps = true;
            if (!m_dansCorps)
                return true;
            if (texte && (nom == "p" || nom == "h")) {
                // Inside a note a new paragraph becomes a space, because the note ends up on one
                // line. In a cell, only an outermost paragraph after the first gets the separating
                // space.
                if (m_profondeurNote > 0)
                    ajouterEspace();
                else if (m_profondeurParagraphe == 0 && m_profondeurTable > 0 && m_paragraphesCellule++ > 0)
                    m_texte += u' ';
                // A depth rather than a flag, because a note's paragraphs lie inside the calling
                // one: 1, then 2 in the note, back to 1 after it, and 0 only when the caller
                // itself ends.
                ++m_profondeurParagraphe;
            } else if (texte && nom == "note")
                ++m_profondeurNote;
            else if (texte && nom == "s") {
                // A missing or malformed count converts to 0 and is raised to 1, the meaning of an
                // element without a count. The upper bound keeps one element from asking for a
                // huge string: 5 gives five spaces, 1000000 gives 1000.
                const int nombre = QString::fromUtf8(xml.attribut(kEspaceTexte, "c")).toInt();
                sortie() += QString(std::clamp(nombre, 1, 1000), u' ');
            } else if (texte && nom == "tab")
                sortie() += u'\t';
            else if (texte && nom == "line-break")
                sortie() += u'\n';
            else if (table && nom == "table")
                ++m_profondeurTable;
            else if (table && nom == "table-cell")
                m_paragraphesCellule = 0;
        } else if (xml.estFin()) {
            if (m_ignorer > 0) {
                --m_ignorer;
                return true;
            }
            if (!m_dansCorps)
                return true;
            if (office && nom == "text") {
                m_dansCorps = false;
                ecrireNotes();
            } else if (texte && (nom == "p" || nom == "h")) {
                // A paragraph inside a note comes back to depth 1 here, so it neither breaks the
                // line nor releases the notes too soon.
                if (--m_profondeurParagraphe == 0 && m_profondeurTable == 0) {
                    m_texte += u'\n';
                    ecrireNotes();
                }
            } else if (texte && nom == "note") {
                // The note is queued, not written: the paragraph that calls it may still have text
                // to come.
                if (--m_profondeurNote == 0) {
                    const QString note = m_note.simplified();
                    m_note.clear();
                    if (!note.isEmpty())
                        m_notesEnAttente.ajouter(note);
                }
            } else if (table && nom == "table-cell")
                m_texte += u'\t';
            else if (table && nom == "table-row") {
                // Same trimming as for Word rows: one surplus tab goes, empty cells before it
                // stay.
                if (m_texte.endsWith(u'\t'))
                    m_texte.chop(1);
                m_texte += u'\n';
                if (m_profondeurTable == 1)
                    ecrireNotes();
            } else if (table && nom == "table")
                --m_profondeurTable;
        } else if (xml.estTexte() && m_dansCorps && m_ignorer == 0 && m_profondeurParagraphe > 0) {
            // White space in OpenDocument text collapses to one space, line breaks included. It is
            // ASCII, never part of a longer UTF-8 sequence.
            const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
            const QByteArrayView octets = xml.texte;
            // Takes turns between one blank and a whole run of other bytes, so words are decoded
            // in one go. " a  b\n" becomes " a b ".
            for (auto debut = octets.begin(); debut != octets.end();) {
                if (blanc(*debut)) {
                    ajouterEspace();
                    ++debut;
                    continue;
                }
                const auto fin = std::find_if(debut, octets.end(), blanc);
                ajouterUtf8(sortie(), QByteArrayView(debut, fin));
                debut = fin;
            }
        }
        return m_texte.size() + m_note.size() + m_notesEnAttente.taille() <= m_max;
    }
    QString texte() const { return m_texte; }

private:
    // A note's text is kept apart until its paragraph ends.
    QString& sortie() { return m_profondeurNote > 0 ? m_note : m_texte; }

    void ajouterEspace() {
        // Looking at the text already built, not at the current fragment, makes blanks collapse
        // across element boundaries too.
        if (!sortie().endsWith(u' '))
            sortie() += u' ';
    }

    void ecrireNotes() { m_notesEnAttente.ecrire(m_texte, m_max); }

    QString m_texte;
    // Raw text of the note being read; emptied when the outermost note element closes.
    QString m_note;
    NotesEnAttente m_notesEnAttente;
    qsizetype m_max;
    int m_ignorer = 0;
    int m_profondeurTable = 0;
    int m_profondeurParagraphe = 0;
    int m_profondeurNote = 0;
    int m_paragraphesCellule = 0;
    bool m_dansCorps = false;
};

// One relationship of a package part.
struct Relation {
    QString type;
    // For a content type this holds the part name instead of a relationship target.
    QString cible;
};

// The relationships (`Relationship`) or the content types (`Override`, by part name) of a
// package, read from a small XML part.
class ListePaquet {
public:
    bool jeton(const JetonXml& xml) {
        if (!xml.estDebut())
            return true;
        const auto valeur = [&](const char* nom) { return QString::fromUtf8(xml.attribut({}, nom)); };
        if (xml.nom == "Relationship") {
            // External targets lie outside the package and could not name an archive entry.
            if (valeur("TargetMode").compare(u"External", Qt::CaseInsensitive) != 0)
                relations.append(Relation{valeur("Type"), valeur("Target")});
        } else if (xml.nom == "Override") {
            types.append(Relation{valeur("ContentType"), valeur("PartName")});
        }
        // Bounds the lists by number of records; going past it makes the document too large, not
        // unreadable.
        return relations.size() + types.size() < 100000;
    }

    // The first target whose relationship type ends with "/" and `suffixe`.
    QString cible(QStringView suffixe) const {
        // Matching the end of the type covers both the usual and the strict relationship
        // addresses, which differ in what comes before. Requiring the slash keeps a longer last
        // word that merely ends the same way from matching.
        for (const Relation& r : relations)
            if (r.type.endsWith(suffixe) && r.type.sliced(0, r.type.size() - suffixe.size()).endsWith(u'/'))
                return r.cible;
        return QString();
    }

    QList<Relation> relations;
    QList<Relation> types; // content type, part name
};

// A part's name in the archive from a relationship target, relative to the folder of the part
// that holds the relationship ("" for the package itself); "" when it leaves the package.
QString nomPartie(const QString& dossier, const QString& cible) {
    if (cible.isEmpty())
        return QString();
    // From folder "word", "footnotes.xml" gives "word/footnotes.xml", "/word/a.xml" ignores the
    // folder, "../a.xml" gives "a.xml", and "../../a.xml" climbs out of the package and gives "".
    const QString chemin = cible.startsWith(u'/') ? cible : dossier + u'/' + cible;
    QStringList parties;
    for (const QString& partie : chemin.split(u'/', Qt::SkipEmptyParts)) {
        if (partie == u".")
            continue;
        if (partie == u"..") {
            if (parties.isEmpty())
                return QString();
            parties.removeLast();
        } else
            parties.append(partie);
    }
    return parties.join(u'/');
}

QString dossierDe(const QString& partie) {
    const qsizetype barre = partie.lastIndexOf(u'/');
    return barre < 0 ? QString() : partie.first(barre);
}

// Part names are compared without regard to ASCII case.
bool memePartie(const QString& a, const QString& b) {
    // An empty name means that the part does not exist, so it must not match an entry.
    return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

Issue lireListe(archive* a, Budget& budget, ListePaquet& liste) {
    return parcourirEntree(a, budget, [&](const JetonXml& x) { return liste.jeton(x); });
}

TexteDocument resultat(Issue issue, const QString& texte) {
    switch (issue) {
    case Issue::ok:
        return texte;
    case Issue::tropGrand:
        return TexteDocument::tropGrand();
    case Issue::illisible:
        break;
    }
    return std::nullopt;
}

// Runs the walks in order and stops at the first failure. The opener is called once per walk and
// must be able to start from the beginning each time.
TexteDocument lireArchive(const Ouvreur& ouvrir, const LimitesOffice& limites) {
    Budget budget{limites};

    // First walk: an OpenDocument text whole, or what a Word package says of its parts.
    bool estOdt = false;
    // Optional, so that an ODT with no text at all is still told from an archive without
    // content.xml.
    std::optional<QString> contenuOdt;
    ListePaquet relationsPaquet;
    ListePaquet typesContenu;
    Issue issue = parcourirArchive(ouvrir, limites, [&](const QString& nom, archive* a, bool& fini) {
        if (nom == u"mimetype") {
            char tampon[128];
            // The expected type has 39 characters, so the buffer leaves ample room, and trimming
            // tolerates a final line break. Longer content is cut and simply fails to match.
            const la_ssize_t lus = archive_read_data(a, tampon, sizeof tampon);
            estOdt =
                lus > 0 && QByteArrayView(tampon, lus).trimmed() == QByteArrayView(kTypeOdt.data(), kTypeOdt.size());
        } else if (nom == u"content.xml") {
            TexteOdt texte(limites.caracteres);
            if (const Issue i = parcourirEntree(a, budget, [&](const JetonXml& x) { return texte.jeton(x); });
                i != Issue::ok)
                return i;
            contenuOdt = texte.texte();
        } else if (memePartie(nom, QStringLiteral("_rels/.rels"))) {
            return lireListe(a, budget, relationsPaquet);
        } else if (memePartie(nom, QStringLiteral("[Content_Types].xml"))) {
            return lireListe(a, budget, typesContenu);
        }
        // Both facts are kept until the other arrives, so the two entries may come in either
        // order. Once both are known, the rest of the archive is left unread.
        fini = estOdt && contenuOdt;
        return Issue::ok;
    });
    if (issue != Issue::ok)
        return resultat(issue, QString());
    if (estOdt && contenuOdt)
        return *contenuOdt;

    // The main part of a Word package: the target of its office-document relationship, or
    // else the part whose content type is a Word document's.
    QString principale = nomPartie(QString(), relationsPaquet.cible(u"officeDocument"));
    // The content types are only a fallback. A Word type contains "wordprocessingml" and ends with
    // "main+xml"; the main type of a spreadsheet has the same ending but lacks "word".
    if (principale.isEmpty())
        for (const Relation& type : std::as_const(typesContenu.types))
            if (type.type.endsWith(u"main+xml") && type.type.contains(u"word", Qt::CaseInsensitive)) {
                principale = nomPartie(QString(), type.cible);
                break;
            }
    if (principale.isEmpty())
        return std::nullopt;

    // Its own relationships name the notes.
    const QString dossier = dossierDe(principale);
    // "word/document.xml" gives "word/_rels/document.xml.rels". For a part at the root,
    // lastIndexOf gives -1, so the whole name is taken and the result is
    // "_rels/document.xml.rels".
    const QString nomRelations =
        nomPartie(dossier, QStringLiteral("_rels/") + principale.sliced(principale.lastIndexOf(u'/') + 1) +
                                     QStringLiteral(".rels"));
    ListePaquet relations;
    // A main part without relationships is no error: the walk ends normally, the list stays empty
    // and the notes are skipped.
    issue = parcourirArchive(ouvrir, limites, [&](const QString& nom, archive* a, bool& fini) {
        if (!memePartie(nom, nomRelations))
            return Issue::ok;
        fini = true;
        return lireListe(a, budget, relations);
    });
    if (issue != Issue::ok)
        return resultat(issue, QString());

    const QString partieNotesBasPage = nomPartie(dossier, relations.cible(u"footnotes"));
    const QString partieNotesFin = nomPartie(dossier, relations.cible(u"endnotes"));
    TexteWord::Notes notesBasPage;
    TexteWord::Notes notesFin;
    qsizetype tailleNotes = 0;
    if (!partieNotesBasPage.isEmpty() || !partieNotesFin.isEmpty()) {
        issue = parcourirArchive(ouvrir, limites, [&](const QString& nom, archive* a, bool&) {
            const bool basPage = memePartie(nom, partieNotesBasPage);
            if (!basPage && !memePartie(nom, partieNotesFin))
                return Issue::ok;
            // Both notes parts share one allowance: with a limit of 1000 characters and 300 used
            // by the first, the second may hold 700.
            TexteWord notes(limites.caracteres - tailleNotes, nullptr, nullptr);
            notes.lireNotes();
            const Issue i = parcourirEntree(a, budget, [&](const JetonXml& x) { return notes.jeton(x); });
            // Notes that cannot be read leave the document readable.
            if (i == Issue::tropGrand)
                return i;
            if (i == Issue::ok && notes.estWord()) {
                (basPage ? notesBasPage : notesFin) = notes.notes();
                for (const QString& note : notes.notes())
                    tailleNotes += note.size();
            }
            return Issue::ok;
        });
        if (issue != Issue::ok)
            return resultat(issue, QString());
    }

    std::optional<QString> texte;
    issue = parcourirArchive(ouvrir, limites, [&](const QString& nom, archive* a, bool& fini) {
        if (!memePartie(nom, principale))
            return Issue::ok;
        fini = true;
        // The body starts with the full character limit again, because stored notes count here
        // only when the text calls them.
        TexteWord word(limites.caracteres, &notesBasPage, &notesFin);
        const Issue i = parcourirEntree(a, budget, [&](const JetonXml& x) { return word.jeton(x); });
        // Other office packages also have an office-document relationship; the root check leaves
        // their result empty. It stays empty too when the named part is not in the archive.
        if (i == Issue::ok && word.estWord())
            texte = word.texte();
        return i;
    });
    if (issue != Issue::ok)
        return resultat(issue, QString());
    return texte;
}

} // namespace

TexteDocument lireOfficeFichier(const QString& chemin, const LimitesOffice& limites) {
    // The encoded name must live as long as the opener, which refers to it at each walk.
    const QByteArray nom = QFile::encodeName(chemin);
    return lireArchive([&](archive* a) { return archive_read_open_filename(a, nom.constData(), kTailleMorceau); },
                       limites);
}

// The bytes are read in place by libarchive, so they must stay unchanged until the call returns.
TexteDocument lireOfficeMemoire(const QByteArray& octets, const LimitesOffice& limites) {
    return lireArchive(
        [&](archive* a) { return archive_read_open_memory(a, octets.constData(), size_t(octets.size())); }, limites);
}

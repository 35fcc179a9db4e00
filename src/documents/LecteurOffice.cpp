#include "documents/LecteurOffice.h"

#include <QFile>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

namespace {

constexpr QLatin1StringView kTypeOdt("application/vnd.oasis.opendocument.text");
constexpr qsizetype kTailleMorceau = 64 * 1024;

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Walks the XML of one entry as it is decompressed. The handler gets each token; false from
// it, a DTD, broken XML or too many bytes ends the walk with failure.
bool parcourirEntree(archive* a, const LimitesOffice& limites,
                     const std::function<void(const QXmlStreamReader&)>& surJeton) {
    QXmlStreamReader xml;
    QByteArray morceau(kTailleMorceau, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const la_ssize_t lus = archive_read_data(a, morceau.data(), size_t(morceau.size()));
        if (lus < 0)
            return false;
        const bool fini = lus == 0;
        if (!fini) {
            total += lus;
            if (total > limites.octetsParEntree)
                return false;
            xml.addData(QByteArray(morceau.constData(), lus));
        }
        for (;;) {
            xml.readNext();
            if (xml.tokenType() == QXmlStreamReader::DTD)
                return false;
            if (xml.hasError())
                break;
            surJeton(xml);
            if (xml.tokenType() == QXmlStreamReader::EndDocument)
                return true;
        }
        // Out of data in the middle of the document: the next piece follows.
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || fini)
            return false;
    }
}

// Text of word/document.xml.
class TexteWord {
public:
    void jeton(const QXmlStreamReader& xml) {
        const QStringView nom = xml.name();
        const bool w = xml.namespaceUri().endsWith(u"wordprocessingml/2006/main");
        if (xml.isStartElement()) {
            if (m_ignorer > 0) {
                ++m_ignorer;
                return;
            }
            // Deleted runs, field codes, comment marks and the fallback copy of drawings.
            if ((w && (nom == u"del" || nom == u"instrText" || nom == u"delText" || nom == u"commentReference" ||
                       nom == u"moveFrom")) ||
                nom == u"Fallback") {
                m_ignorer = 1;
                return;
            }
            if (!w)
                return;
            if (nom == u"t")
                m_dansTexte = true;
            else if (nom == u"tab" && m_dansRun)
                m_texte += u'\t';
            else if (nom == u"br" || nom == u"cr")
                m_texte += u'\n';
            else if (nom == u"noBreakHyphen")
                m_texte += u'-';
            else if (nom == u"r")
                m_dansRun = true;
            else if (nom == u"tc")
                m_paragraphesCellule = 0;
            else if (nom == u"p" && m_profondeurTable > 0 && m_paragraphesCellule++ > 0)
                m_texte += u' ';
            else if (nom == u"tbl")
                ++m_profondeurTable;
        } else if (xml.isEndElement()) {
            if (m_ignorer > 0) {
                --m_ignorer;
                return;
            }
            if (!w)
                return;
            if (nom == u"t")
                m_dansTexte = false;
            else if (nom == u"r")
                m_dansRun = false;
            else if (nom == u"p" && m_profondeurTable == 0)
                m_texte += u'\n';
            else if (nom == u"tc")
                m_texte += u'\t';
            else if (nom == u"tr") {
                if (m_texte.endsWith(u'\t'))
                    m_texte.chop(1);
                m_texte += u'\n';
            } else if (nom == u"tbl")
                --m_profondeurTable;
        } else if (xml.isCharacters() && m_dansTexte && m_ignorer == 0) {
            m_texte += xml.text();
        }
    }
    QString texte() const { return m_texte; }

private:
    QString m_texte;
    int m_ignorer = 0;
    int m_profondeurTable = 0;
    int m_paragraphesCellule = 0;
    bool m_dansTexte = false;
    bool m_dansRun = false;
};

// Text of an OpenDocument content.xml.
class TexteOdt {
public:
    void jeton(const QXmlStreamReader& xml) {
        const QStringView nom = xml.name();
        const QStringView espace = xml.namespaceUri();
        const bool texte = espace == u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
        const bool table = espace == u"urn:oasis:names:tc:opendocument:xmlns:table:1.0";
        const bool office = espace == u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
        if (xml.isStartElement()) {
            if (m_ignorer > 0) {
                ++m_ignorer;
                return;
            }
            if ((office && (nom == u"annotation" || nom == u"annotation-end")) ||
                (texte && (nom == u"tracked-changes" || nom == u"note-citation" || nom == u"sequence-decls"))) {
                m_ignorer = 1;
                return;
            }
            if (office && nom == u"text")
                m_dansCorps = true;
            if (!m_dansCorps)
                return;
            if (texte && (nom == u"p" || nom == u"h")) {
                if (m_profondeurParagraphe++ == 0 && m_profondeurTable > 0 && m_paragraphesCellule++ > 0)
                    m_texte += u' ';
            } else if (texte && nom == u"s") {
                const int nombre =
                    xml.attributes()
                        .value(QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0"), QStringLiteral("c"))
                        .toInt();
                m_texte += QString(std::clamp(nombre, 1, 1000), u' ');
            } else if (texte && nom == u"tab")
                m_texte += u'\t';
            else if (texte && nom == u"line-break")
                m_texte += u'\n';
            else if (table && nom == u"table")
                ++m_profondeurTable;
            else if (table && nom == u"table-cell")
                m_paragraphesCellule = 0;
        } else if (xml.isEndElement()) {
            if (m_ignorer > 0) {
                --m_ignorer;
                return;
            }
            if (!m_dansCorps)
                return;
            if (office && nom == u"text")
                m_dansCorps = false;
            else if (texte && (nom == u"p" || nom == u"h")) {
                if (--m_profondeurParagraphe == 0 && m_profondeurTable == 0)
                    m_texte += u'\n';
            } else if (table && nom == u"table-cell")
                m_texte += u'\t';
            else if (table && nom == u"table-row") {
                if (m_texte.endsWith(u'\t'))
                    m_texte.chop(1);
                m_texte += u'\n';
            } else if (table && nom == u"table")
                --m_profondeurTable;
        } else if (xml.isCharacters() && m_dansCorps && m_ignorer == 0 && m_profondeurParagraphe > 0) {
            // White space in OpenDocument text collapses to one space, line breaks included.
            for (QChar c : xml.text()) {
                if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                    if (!m_texte.endsWith(u' '))
                        m_texte += u' ';
                } else
                    m_texte += c;
            }
        }
    }
    QString texte() const { return m_texte; }

private:
    QString m_texte;
    int m_ignorer = 0;
    int m_profondeurTable = 0;
    int m_profondeurParagraphe = 0;
    int m_paragraphesCellule = 0;
    bool m_dansCorps = false;
};

std::optional<QString> lireArchive(const std::function<int(archive*)>& ouvrir, const LimitesOffice& limites) {
    Archive a(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(a.get());
    archive_read_support_filter_none(a.get());
    if (ouvrir(a.get()) != ARCHIVE_OK)
        return std::nullopt;

    std::optional<QString> word;
    std::optional<QString> contenuOdt;
    bool estOdt = false;
    archive_entry* entree = nullptr;
    for (int compte = 0; compte < limites.entrees; ++compte) {
        const int statut = archive_read_next_header(a.get(), &entree);
        if (statut == ARCHIVE_EOF)
            break;
        if (statut != ARCHIVE_OK && statut != ARCHIVE_WARN)
            return std::nullopt;
        const char* nomBrut = archive_entry_pathname(entree);
        if (!nomBrut)
            continue;
        const QByteArrayView nom(nomBrut);
        if (nom == "mimetype") {
            char tampon[128];
            const la_ssize_t lus = archive_read_data(a.get(), tampon, sizeof tampon);
            estOdt =
                lus > 0 && QByteArrayView(tampon, lus).trimmed() == QByteArrayView(kTypeOdt.data(), kTypeOdt.size());
        } else if (nom == "word/document.xml") {
            TexteWord texte;
            if (!parcourirEntree(a.get(), limites, [&](const QXmlStreamReader& x) { texte.jeton(x); }))
                return std::nullopt;
            word = texte.texte();
            break;
        } else if (nom == "content.xml") {
            TexteOdt texte;
            if (!parcourirEntree(a.get(), limites, [&](const QXmlStreamReader& x) { texte.jeton(x); }))
                return std::nullopt;
            contenuOdt = texte.texte();
        }
        if (estOdt && contenuOdt)
            break;
    }
    if (word)
        return word;
    if (estOdt && contenuOdt)
        return contenuOdt;
    return std::nullopt;
}

} // namespace

std::optional<QString> lireOfficeFichier(const QString& chemin, const LimitesOffice& limites) {
    const QByteArray nom = QFile::encodeName(chemin);
    return lireArchive([&](archive* a) { return archive_read_open_filename(a, nom.constData(), kTailleMorceau); },
                       limites);
}

std::optional<QString> lireOfficeMemoire(const QByteArray& octets, const LimitesOffice& limites) {
    return lireArchive(
        [&](archive* a) { return archive_read_open_memory(a, octets.constData(), size_t(octets.size())); }, limites);
}

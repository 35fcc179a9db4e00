// A 1 000-page DOCX (about 25 MB of XML) is read in under 1 s.
#include "MesuresBench.h"
#include "documents/ReconnaissanceTexte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
        "wordprocessingml/2006/main\"><w:body>";
    const QByteArray paragraphe =
        "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\"/></w:pPr><w:r><w:rPr><w:rFonts "
        "w:ascii=\"Calibri\" w:hAnsi=\"Calibri\"/><w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">Le comité "
        "se réunira jeudi prochain à la mairie pour examiner les demandes de subvention des associations. "
        "</w:t></w:r></w:p>\n";
    // Whole paragraphs are added until the target is reached, so the size passes 25,000,000 bytes
    // by less than one paragraph and the XML stays well formed.
    while (xml.size() < 25 * 1000 * 1000)
        xml += paragraphe;
    xml += "</w:body></w:document>";

    QTemporaryDir dossier;
    // libarchive takes a path in bytes, hence the encoding here; the reader is given the same path
    // decoded back to a QString.
    const QByteArray chemin = QFile::encodeName(dossier.filePath(QStringLiteral("long.docx")));
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open_filename(a, chemin.constData());
    // A DOCX is a zip whose root relationships name the main part. This one points to
    // word/document.xml, so its Target must match the path of the second entry below.
    const QByteArray relations =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    archive_entry* entree = archive_entry_new();
    archive_entry_set_pathname(entree, "_rels/.rels");
    archive_entry_set_filetype(entree, AE_IFREG);
    archive_entry_set_perm(entree, 0644);
    // The size is declared in bytes before the header is written, and has to equal the length of
    // the data that follows, since libarchive doesn't write beyond it.
    archive_entry_set_size(entree, relations.size());
    archive_write_header(a, entree);
    archive_write_data(a, relations.constData(), size_t(relations.size()));
    archive_entry_free(entree);
    entree = archive_entry_new();
    archive_entry_set_pathname(entree, "word/document.xml");
    archive_entry_set_filetype(entree, AE_IFREG);
    archive_entry_set_perm(entree, 0644);
    archive_entry_set_size(entree, xml.size());
    archive_write_header(a, entree);
    archive_write_data(a, xml.constData(), size_t(xml.size()));
    archive_entry_free(entree);
    // Closing writes the zip's central directory, which readers need to find the entries, so it
    // must come before the timed read.
    archive_write_close(a);
    archive_write_free(a);

    // Building the XML and writing the archive are left out; the time covers opening, unpacking
    // and extracting the text.
    QElapsedTimer chrono;
    chrono.start();
    const TexteDocument texte = ReconnaissanceTexte::lireTexteDocument(QString::fromLocal8Bit(chemin));
    const double secondes = chrono.elapsed() / 1000.0;
    // A read that returns no text fails however quick it was. The printed character count, 0 in
    // that case, helps tell this from a slow read.
    const bool ok = texte && secondes < 1.0;
    std::printf("DOCX of %.1f MB of XML: %.2f s, %lld characters: %s\n", xml.size() / 1e6, secondes,
                qlonglong(texte.value_or(QString()).size()), ok ? "ok" : "TOO SLOW");
    // Reading and speed are recorded as separate goals, so a quick failure misses the first even
    // though it meets the second.
    objectif(texte.has_value(), "DOCX read");
    objectif(secondes < 1.0, "DOCX read under 1 s");
    return issueBench();
}

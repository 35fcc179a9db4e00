// Office, RTF, HTML and text files become the plain text the user reads; binary data, broken or
// hostile files give nothing (so the reader says it could not read them), quickly and safely.
#include "FixturesOffice.h"
#include "ZipTest.h"
#include "documents/DecodageTexte.h"
#include "documents/LecteurOffice.h"
#include "documents/LecteurRtf.h"
#include "documents/ReconnaissanceTexte.h"
#include "support/EnvironnementTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using ReconnaissanceTexte::lireTexteDocument;

namespace {

// The content types part is left empty on purpose, so the main part can only be found through the
// package relationships. A caller can pass broken XML as the main part and know that nothing else
// in the archive is at fault.
QByteArray docx(const QByteArray& document = kDocx) {
    return zipEnMemoire({entreeZip("[Content_Types].xml", "<Types/>"), entreeZip("_rels/.rels", kRelationsWord),
                         entreeZip("word/document.xml", document)});
}

// Its main part and notes come before the relationships that name them.
QByteArray docxNotes() {
    // The first entry is a decoy: its text, Ancien, must not be taken for the document although it
    // has the usual name. The root relationships come last, so a reader going through the entries
    // in order learns which part is the main one only after passing it, and must still find the
    // notes.
    return zipEnMemoire({entreeZip("word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                                        "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>Ancien"
                                                        "</w:t></w:r></w:p></w:body></w:document>"),
                         entreeZip("word/document2.xml", kDocumentNotes), entreeZip("word/endnotes.xml", kNotesFin),
                         entreeZip("word/footnotes.xml", kNotesBasPage),
                         entreeZip("word/_rels/document2.xml.rels", kRelationsDocument2),
                         entreeZip("_rels/.rels", kRelationsPaquet)});
}

// One entry of `taille` bytes: an XML head, `motif` repeated, an XML tail.
EntreeZip entreeRepetee(const QByteArray& nom, const QByteArray& tete, const QByteArray& motif,
                        const QByteArray& queue, qint64 taille) {
    // The division rounds down, so the entry never goes past the requested size. With a head of
    // 100 bytes, a tail of 40, a motif of 12 and a size of 1000, 860 / 12 gives 71 repetitions and
    // an entry of 992 bytes. The motif must not be empty and the size must cover at least head and
    // tail.
    const qint64 repetitions = (taille - tete.size() - queue.size()) / motif.size();
    // The lambda runs after this function has returned, so it captures by copy; references to the
    // parameters would dangle. The last field must stay the exact number of bytes the lambda
    // pushes.
    return {nom,
            [=](const auto& pousser) {
                pousser(tete);
                // Motifs are grouped by 1024 so that megabytes of content do not take one push per
                // motif. For 2500 repetitions, two blocks go out first, then 452 single motifs.
                QByteArray bloc;
                for (int i = 0; i < 1024; ++i)
                    bloc += motif;
                qint64 reste = repetitions;
                for (; reste >= 1024; reste -= 1024)
                    pousser(bloc);
                for (; reste > 0; --reste)
                    pousser(motif);
                pousser(queue);
            },
            tete.size() + repetitions * motif.size() + queue.size()};
}

QByteArray odt() {
    // The mimetype entry is what marks the package as an OpenDocument text: the same content.xml
    // without it is expected to be refused in donneesIlisibles.
    return zipEnMemoire({entreeZip("mimetype", "application/vnd.oasis.opendocument.text"),
                         entreeZip("content.xml", kOdt), entreeZip("styles.xml", "<x/>")});
}

} // namespace

// Most tests are pairs: Qt Test runs the slot ending in _data to fill a table, then calls its
// partner once per row. The file tests write their bytes into one temporary folder through ecrire
// and hand the path to lireTexteDocument; others call a decoder or reader directly on memory,
// mainly to pass small limits. A result can hold text, be empty because nothing could be read, or
// be empty with estTropGrand set, and the tests keep these cases apart.
class TestLectureDocuments : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

    QString ecrire(const QString& nom, const QByteArray& contenu) {
        // The name may contain a folder, as in Notes.rtfd/TXT.rtf, hence the mkpath before the
        // file is opened.
        const QString chemin = m_dossier.filePath(nom);
        QDir().mkpath(QFileInfo(chemin).path());
        QFile fichier(chemin);
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // QString; stopping the whole run is the way to report a failed write here.
        if (!fichier.open(QIODevice::WriteOnly))
            qFatal("écriture impossible");
        // Opening with WriteOnly empties an existing file, so rows that reuse a name never see
        // bytes of the row before. The destructor closes and flushes the file, so the content is
        // on disk when the caller reads the path.
        fichier.write(contenu);
        return chemin;
    }

private slots:
    void documentsLus_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("docx") << "lettre.docx" << docx() << kTexteDocx;
        QTest::newRow("docx document2 et notes") << "notes.docx" << docxNotes() << kTexteDocumentNotes;
        // There is no relationships part here, and the main part has an unusual name, so only the
        // content types can lead to it.
        QTest::newRow("docx par ses types de contenu")
            << "types.docx"
            << zipEnMemoire({entreeZip("[Content_Types].xml", kTypesContenu), entreeZip("word/principal.xml", kDocx)})
            << kTexteDocx;
        // Escaped characters in text and in attributes (a part name with "&"), a run of one space,
        // a CDATA section, and a part in UTF-16.
        const QByteArray w = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
        // The relationship type keeps only its last segment, officeDocument, so matching the full
        // URI would fail this row. Both numeric forms, decimal 233 and hexadecimal E9, give é,
        // while the &amp; inside CDATA must come out undecoded. The run holding one space must
        // survive, or Tom and & would touch.
        QTest::newRow("docx entités")
            << "entites.docx"
            << zipEnMemoire({entreeZip("_rels/.rels", "<Relationships><Relationship Type=\"x/officeDocument\" "
                                                      "Target=\"word/a&amp;b.xml\"/></Relationships>"),
                             entreeZip("word/a&b.xml",
                                       w + "<w:body><w:p><w:r><w:t>Tom</w:t></w:r><w:r><w:t xml:space=\"preserve\"> "
                                           "</w:t></w:r><w:r><w:t>&amp; Jerry &#233;t&#xE9; "
                                           "<![CDATA[<b>&amp;]]></w:t></w:r></w:p></w:body>"
                                           "</w:document>")})
            << QStringLiteral("Tom & Jerry été <b>&amp;\n");
        const QString document16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                                   QString::fromUtf8(w) +
                                   QStringLiteral("<w:body><w:p><w:r><w:t>Déjà</w:t></w:r>"
                                                  "</w:p></w:body></w:document>");
        // The byte count is twice size() because utf16() gives two-byte units. They are in the
        // byte order of the host, so the FF FE mark matches them on a little-endian machine.
        QTest::newRow("docx utf-16") << "utf16.docx"
                                     << docx(QByteArray("\xFF\xFE") +
                                             QByteArray(reinterpret_cast<const char*>(document16.utf16()),
                                                        document16.size() * 2))
                                     << QStringLiteral("Déjà\n");
        QTest::newRow("odt") << "note.odt" << odt() << kTexteOdt;
        // The text of a note is not left in the middle of the sentence that calls it: it follows
        // the paragraph on its own line, after the prefix Note.
        QTest::newRow("odt notes") << "notes.odt"
                                   << zipEnMemoire({entreeZip("mimetype", "application/vnd.oasis.opendocument.text"),
                                                    entreeZip("content.xml", kOdtNotes)})
                                   << QStringLiteral("Some text goes on.\nNote : Footnote text with a footnote.\nLast\n"
                                                     "Note : First part second part.\n");
        QTest::newRow("rtf notes") << "notes.rtf" << kRtfNotes
                                   << QStringLiteral("Some text goes on.\nNote : Footnote text.\nAmply annotated.\n"
                                                     "Note : See Sahlins.\n");
        QTest::newRow("rtf tables imbriquées")
            << "tables.rtf" << kRtfTablesImbriquees
            << QStringLiteral("Outer A\tDeep A\tDeep B\n\tOuter C more\nAfter\n");
        QTest::newRow("rtf") << "r.rtf" << kRtf << QStringLiteral("Café été\nA\tB\nC fin€\u00a0!");
        // The byte E9 is not valid UTF-8 here and becomes é through the charset declared in the
        // page. The title and the image leave nothing in the text, and the last paragraph adds no
        // line break.
        QTest::newRow("html charset") << "page.html"
                                      << QByteArray(
                                             "<html><head><meta charset=\"iso-8859-1\"><title>T</title></head>"
                                             "<body><p>R\xe9sum\xe9</p><img src=\"a.png\"><p>Fin</p></body></html>")
                                      << QStringLiteral("Résumé\nFin");
        // A paragraph end inside a cell becomes a space, so that a row stays on one line. Traced:
        // A, space, B, tab at the first \cell, C, line break at \row, then D and the line break of
        // its own \par.
        QTest::newRow("rtf table") << "t.rtf"
                                   << QByteArray("{\\rtf1 \\trowd\\pard\\intbl A\\par B\\cell C\\cell\\row\\pard D\\par}")
                                   << QStringLiteral("A B\tC\nD\n");
        // With no extension to go by, the content alone must identify the page as HTML; read as
        // plain text, its tags would show.
        QTest::newRow("html sans extension")
            << "page" << QByteArray("<!DOCTYPE html><p>Bonjour</p>") << QStringLiteral("Bonjour");
        QTest::newRow("utf-8") << "a.txt" << QByteArray("Déjà vu\n") << QStringLiteral("Déjà vu\n");
        // The length is given because the zero bytes would end the string early: 2 bytes of mark
        // plus 4 characters of 2 bytes make 10. The literal is cut after FE because a hexadecimal
        // escape takes every hex digit that follows, and D is one.
        QTest::newRow("utf-16 bom") << "b.txt"
                                    << QByteArray("\xFF\xFE"
                                                  "D\0"
                                                  "\xe9\0"
                                                  "j\0"
                                                  "\xe0\0",
                                                  10)
                                    << QStringLiteral("Déjà");
        QTest::newRow("utf-8 bom") << "c.txt" << QByteArray("\xEF\xBB\xBFOui") << QStringLiteral("Oui");
        // E9 and E0 do not form valid UTF-8 sequences here, so the whole file falls back to
        // Latin-1.
        QTest::newRow("latin-1") << "d.txt" << QByteArray("D\xe9j\xe0 vu") << QStringLiteral("Déjà vu");
        QTest::newRow("sans extension") << "LISEZMOI" << QByteArray("texte") << QStringLiteral("texte");
        // An empty file counts as read: the result must hold an empty string, which differs from
        // the missing result given for unreadable data.
        QTest::newRow("vide") << "vide.txt" << QByteArray() << QString();
    }
    void documentsLus() {
        QFETCH(QString, nom);
        QFETCH(QByteArray, contenu);
        QFETCH(QString, attendu);
        const TexteDocument texte = lireTexteDocument(ecrire(nom, contenu));
        // This check must come before the dereference below, since a refused document has no value
        // to compare.
        QVERIFY(texte);
        QCOMPARE(*texte, attendu);
    }

    // A .rtfd document is a folder, and its text comes from the TXT.rtf inside. An ordinary folder
    // must give no result.
    void paquetRtfd() {
        const QString dossier = m_dossier.filePath("Notes.rtfd");
        ecrire("Notes.rtfd/TXT.rtf", "{\\rtf1\\ansi Dans le paquet\\par}");
        ecrire("Notes.rtfd/image.png", "\x89PNG");
        QCOMPARE(lireTexteDocument(dossier).value_or("<rien>"), QStringLiteral("Dans le paquet\n"));
        QDir().mkpath(m_dossier.filePath("Dossier"));
        QVERIFY(!lireTexteDocument(m_dossier.filePath("Dossier")));
    }

    void donneesIlisibles_data() {
        QTest::addColumn<QByteArray>("contenu");
        QByteArray aleatoire(4096, '\0');
        // The fixed seed gives the same bytes on every run, so a failure can be reproduced. The
        // 4096 bytes are filled as 1024 values of 32 bits.
        QRandomGenerator generateur(42);
        generateur.fillRange(reinterpret_cast<quint32*>(aleatoire.data()), aleatoire.size() / 4);
        QTest::newRow("octets au hasard") << aleatoire;
        // Every byte is printable ASCII or a line break, so without a check of its signature this
        // file would pass for plain text.
        QTest::newRow("pdf tout ascii") << QByteArray("%PDF-1.4\n1 0 obj << >> endobj\n");
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\nIHDR");
        // The explicit length keeps the zero byte: 4 header bytes and 3 letters make 7. The
        // literal is split because a, b and c are hex digits and would join the escape before
        // them.
        QTest::newRow("gzip") << QByteArray("\x1f\x8b\x08\x00"
                                            "abc",
                                            7);
        QTest::newRow("elf") << QByteArray("\x7f"
                                           "ELF\x02\x01\x01");
        QTest::newRow("zip inconnu") << zipEnMemoire({entreeZip("a.txt", "bonjour")});
        // A zip keeps its central directory at the end, so the first half has lost the list of its
        // entries.
        QTest::newRow("docx tronqué") << docx().left(docx().size() / 2);
        // The entity is declared but never used; the presence of a DTD is enough for the document
        // to be refused.
        QTest::newRow("xml avec dtd") << docx("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]>"
                                              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                              "wordprocessingml/2006/main\"><w:body/></w:document>");
        QTest::newRow("xml cassé") << docx("<w:document><w:body>");
        QTest::newRow("préfixe non déclaré") << docx("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                                     "wordprocessingml/2006/main\"><w:body><x:p/></w:body>"
                                                     "</w:document>");
        // The complete document comes first, so its text has already been seen when the extra
        // element appears. The error must still cancel the whole result.
        QTest::newRow("balise après la racine") << docx(kDocx + "<w:p/>");
        // Nesting is bounded: real documents stay far below 256 levels.
        QTest::newRow("300 niveaux") << docx("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                             "2006/main\"><w:body>" +
                                             QByteArray("<w:sdt>").repeated(300) +
                                             QByteArray("</w:sdt>").repeated(300) + "</w:body></w:document>");
        QTest::newRow("entité inconnue") << docx("<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                                 "wordprocessingml/2006/main\"><w:body>&a;</w:body></w:document>");
        // None of the 100000 groups is closed. A reader that called itself for each group without
        // a bound could exhaust the stack.
        QTest::newRow("rtf trop imbriqué") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{');
        QTest::newRow("odt sans type") << zipEnMemoire({entreeZip("content.xml", kOdt)});
        // A Word name on a package whose relationships lead to a workbook, or to nothing.
        QTest::newRow("classeur renommé") << zipEnMemoire(
            {entreeZip("_rels/.rels",
                       "<Relationships><Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"),
             entreeZip("xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                          "main\"><sheets/></workbook>")});
        // The relationships name another part than word/document.xml. That file is present and
        // valid, yet it must not be used as a replacement.
        QTest::newRow("partie principale absente")
            << zipEnMemoire({entreeZip("_rels/.rels", kRelationsPaquet), entreeZip("word/document.xml", kDocx)});
        // The target climbs above the root of the package. Dropping the extra steps would reach
        // the valid document.xml at the root, which must not happen.
        QTest::newRow("cible hors du paquet") << zipEnMemoire(
            {entreeZip("_rels/.rels",
                       "<Relationships><Relationship Type=\"x/officeDocument\" Target=\"../../document.xml\"/>"
                       "</Relationships>"),
             entreeZip("document.xml", kDocx)});
    }
    // Every row gets the same neutral file name, so the refusal depends on the content and not on
    // an extension.
    void donneesIlisibles() {
        QFETCH(QByteArray, contenu);
        QVERIFY(!lireTexteDocument(ecrire("fichier.dat", contenu)));
    }

    void bombeEtLimites() {
        // 300 MiB of zeros compress to almost nothing; reading stops at the first bytes.
        const qint64 taille = 300LL * 1024 * 1024;
        // The lambda may capture the size by reference because it lives until the end of the test,
        // longer than this entry list. Zeros go out in blocks of 1 MiB, so the size must stay a
        // multiple of that to match the declared one.
        const QByteArray bombe = zipEnMemoire({entreeZip("_rels/.rels", kRelationsWord),
                                               {"word/document.xml",
                                                [&](const auto& pousser) {
                                                    const QByteArray zeros(1024 * 1024, '\0');
                                                    for (qint64 i = 0; i < taille; i += zeros.size())
                                                        pousser(zeros);
                                                },
                                                taille}});
        QVERIFY(bombe.size() < 2 * 1024 * 1024);
        QElapsedTimer chrono;
        chrono.start();
        QVERIFY(!lireTexteDocument(ecrire("bombe.docx", bombe)));
        // The wide time limit catches a reader that unpacks much more than it needs before giving
        // up.
        QVERIFY(chrono.elapsed() < 5000);

        // Valid XML past the size limit of one entry, and too many entries before the document.
        const QByteArray grand = docx("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                      "main\"><w:body><w:p><w:r><w:t>" +
                                      QByteArray(4096, 'a') + "</w:t></w:r></w:p></w:body></w:document>");
        // The same bytes are read twice. The success with the default limits proves the document
        // is valid, so the refusal with 2048 bytes can only come from the limit, which the 4096
        // letters exceed.
        QVERIFY(lireOfficeMemoire(grand));
        QVERIFY(!lireOfficeMemoire(grand, LimitesOffice{2048, 10000}));
        QList<EntreeZip> entrees;
        for (int i = 0; i < 20; ++i)
            entrees.append(entreeZip("media/" + QByteArray::number(i), "x"));
        // The two useful entries come after 20 others, for 22 in all. The default limits let the
        // reader reach them, whereas a limit of 20 is used up before the relationships.
        entrees.append(entreeZip("_rels/.rels", kRelationsWord));
        entrees.append(entreeZip("word/document.xml", kDocx));
        QCOMPARE(lireOfficeMemoire(zipEnMemoire(entrees)).value_or(QString()), kTexteDocx);
        QVERIFY(!lireOfficeMemoire(zipEnMemoire(entrees), LimitesOffice{1 << 20, 20}));

        // An oversized file is refused without being read.
        const QString enorme = ecrire("enorme.rtf", "{\\rtf1 gros}");
        QFile fichier(enorme);
        // Growing the file by resize sets a size one byte past the maximum without building that
        // content in memory.
        QVERIFY(fichier.resize(ReconnaissanceTexte::kTailleMaxDocument + 1));
        QVERIFY(lireTexteDocument(enorme).estTropGrand());
    }

    // A small file that unpacks or reads to more text than one document may yield is said to be
    // too large, whatever its kind (what that costs is measured by bench_trop_grands).
    void tropGrands_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QByteArray>("contenu");
        const QByteArray w = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body><w:p><w:r><w:t>";
        const QByteArray finW = "</w:t></w:r></w:p></w:body></w:document>";
        // 17 Mi characters of text in one entry (the whole zip is a few tens of KiB).
        const qint64 dixSeptMio = 17LL * 1024 * 1024;
        const QByteArray bombe = zipEnMemoire({entreeZip("_rels/.rels", kRelationsWord),
                                               entreeRepetee("word/document.xml", w, "lorem ipsum ", finW,
                                                             dixSeptMio)});
        // The archive must stay small, or the row would no longer show that the limit applies to
        // the unpacked text.
        QVERIFY(bombe.size() < 200 * 1024);
        QTest::newRow("docx") << "bombe.docx" << bombe;
        // The same document called 40 times from 1 MiB of markup: the notes multiply the text.
        QByteArray appels;
        // This block of 40 calls is itself repeated below: 24 copies fit in the 40 KiB of the main
        // part, which makes 960 calls to note 1. The note holds nearly 1 MiB of text, so neither
        // part is large and only the repeated output passes the limit.
        for (int i = 0; i < 40; ++i)
            appels += "<w:r><w:footnoteReference w:id=\"1\"/></w:r>";
        QTest::newRow("notes répétées")
            << "appels.docx"
            << zipEnMemoire({entreeZip("_rels/.rels", kRelationsPaquet),
                             entreeZip("word/_rels/document2.xml.rels", kRelationsDocument2),
                             entreeRepetee("word/footnotes.xml",
                                           "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                           "2006/main\"><w:footnote w:id=\"1\"><w:p><w:r><w:t>",
                                           "note ", "</w:t></w:r></w:p></w:footnote></w:footnotes>", 1024 * 1024),
                             entreeRepetee("word/document2.xml", w + "x</w:t></w:r>", appels, "</w:p></w:body></w:document>",
                                           40 * 1024)});
        QTest::newRow("odt") << "bombe.odt"
                             << zipEnMemoire({entreeZip("mimetype", "application/vnd.oasis.opendocument.text"),
                                              entreeRepetee("content.xml",
                                                            "<office:document-content xmlns:office=\"urn:oasis:names:"
                                                            "tc:opendocument:xmlns:office:1.0\" xmlns:text=\"urn:oasis:"
                                                            "names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                                                            "<office:text><text:p>",
                                                            "lorem ipsum ",
                                                            "</text:p></office:text></office:body>"
                                                            "</office:document-content>",
                                                            dixSeptMio)});
        QTest::newRow("rtf") << "long.rtf" << QByteArray("{\\rtf1 ") + QByteArray(dixSeptMio, 'a') + "}";
        QTest::newRow("html") << "page.html" << QByteArray("<html><body><p>") + QByteArray(dixSeptMio, 'a');
        QTest::newRow("texte") << "long.txt" << QByteArray(dixSeptMio, 'a');
    }
    void tropGrands() {
        QFETCH(QString, nom);
        QFETCH(QByteArray, contenu);
        const TexteDocument texte = lireTexteDocument(ecrire(nom, contenu));
        QVERIFY(!texte);
        // The missing value alone would also fit a broken file; this second check makes sure the
        // reason given is the size.
        QVERIFY(texte.estTropGrand());
    }

    // Every entry stays within its own cap, but together they unpack too much.
    void totalDesEntrees() {
        const QByteArray w = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                             "<w:body>";
        const QByteArray archive = zipEnMemoire(
            {entreeZip("_rels/.rels", kRelationsPaquet),
             entreeZip("word/_rels/document2.xml.rels", kRelationsDocument2),
             entreeRepetee("word/footnotes.xml",
                           "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">",
                           "<w:footnote/>", "</w:footnotes>", 900 * 1024),
             entreeRepetee("word/document2.xml", w, "<w:p/>", "</w:body></w:document>", 900 * 1024)});
        // Each of the two large entries is just under 900 KiB, below the cap of 1024 KiB per
        // entry. Together they take about 1800 KiB, which passes a total of 2048 KiB but not the
        // 1536 KiB used next. Their elements carry no text, so the limit on characters plays no
        // part.
        const LimitesOffice parEntree{.octetsParEntree = 1024 * 1024, .octetsTotal = 1024 * 1024 * 2};
        QVERIFY(lireOfficeMemoire(archive, parEntree));
        const TexteDocument texte = lireOfficeMemoire(archive, {.octetsParEntree = 1024 * 1024,
                                                                .octetsTotal = 1024 * 1024 * 3 / 2});
        QVERIFY(!texte);
        QVERIFY(texte.estTropGrand());
        // The limit on characters is checked apart from the limits on bytes, for Office files and
        // for RTF, with documents that are otherwise read in full by documentsLus.
        QVERIFY(lireOfficeMemoire(docxNotes(), {.caracteres = 40}).estTropGrand());
        QVERIFY(lireRtf(kRtfNotes, 20).estTropGrand());
    }

    // Word 97 files go to antiword as an argument list ending with the absolute path; without
    // antiword they are not readable at all.
    void word97ParAntiword() {
        QTemporaryDir outils;
        QFile script(outils.filePath("antiword"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf 'Lu :'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray chemin = qgetenv("PATH");
        // The name starts with a dash so that it would look like an option if it were passed
        // alone. As the last argument is the absolute path, it begins with the folder instead.
        const QString doc = ecrire("-v.doc", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));

        qputenv("PATH", QFile::encodeName(outils.path()));
        QVERIFY(ReconnaissanceTexte::docLisible());
        QCOMPARE(lireTexteDocument(doc).value_or("<rien>"),
                 QStringLiteral("Lu : [-m] [UTF-8.txt] [-w] [0] [") + doc + u']');
        QVERIFY(QDir::isAbsolutePath(doc));

        QTemporaryDir vide;
        qputenv("PATH", QFile::encodeName(vide.path()));
        // The same process has just answered yes, so the search for antiword must follow the
        // current PATH and not a remembered answer.
        QVERIFY(!ReconnaissanceTexte::docLisible());
        QVERIFY(!lireTexteDocument(doc));
        // The environment belongs to the whole process, so the saved PATH is put back for the
        // tests that follow.
        qputenv("PATH", chemin);
    }

    void decodageTexte_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("attendu"); // "<rien>" for refused data
        // The UTF-32 mark FF FE 00 00 begins with the UTF-16 one, FF FE, so the longer mark has to
        // be tried first. Otherwise the text would come out with null characters around the A.
        QTest::newRow("utf-32 le") << QByteArray("\xFF\xFE\0\0A\0\0\0", 8) << QStringLiteral("A");
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0A\0B", 6) << QStringLiteral("AB");
        // A null byte is accepted only when a byte order mark explains it; here there is none, so
        // the data counts as binary.
        QTest::newRow("nul sans marque") << QByteArray("A\0B", 3) << QStringLiteral("<rien>");
        QTest::newRow("utf-8 invalide en latin-1") << QByteArray("caf\xe9") << QStringLiteral("café");
        QTest::newRow("cfb") << QByteArray("\xD0\xCF\x11\xE0") << QStringLiteral("<rien>");
    }
    void decodageTexte() {
        QFETCH(QByteArray, octets);
        QFETCH(QString, attendu);
        QCOMPARE(decoderTexte(octets).value_or(QStringLiteral("<rien>")), attendu);
    }

    // These calls go straight to the RTF reader, without a file. In the first, \bin announces more
    // bytes than remain: the reader takes what is left as binary data, keeps the a before it and
    // accepts the missing closing brace.
    void rtfCasLimites() {
        // \binN past the end, \ucN with two fallback characters, an unbalanced end, a lone surrogate.
        QCOMPARE(lireRtf("{\\rtf1 a\\bin999999 zz").value_or("<rien>"), QStringLiteral("a"));
        QCOMPARE(lireRtf("{\\rtf1\\uc2 \\u8364 EUb}").value_or("<rien>"), QStringLiteral("€b"));
        // Bytes written as \'hh are decoded with the code page declared in the header: in
        // Windows-1251, C4 is Д and E0 is а.
        QCOMPARE(lireRtf("{\\rtf1\\ansicpg1251 \\'c4\\'e0}").value_or("<rien>"), QStringLiteral("Да"));
        QCOMPARE(lireRtf("{\\rtf1 \\u-10179?x}").value_or("<rien>"), QStringLiteral("\uFFFDx"));
        QVERIFY(!lireRtf("rtf1 pas du tout"));
    }
};

CORVELUNE_TEST_MAIN(TestLectureDocuments)
#include "tst_lectureDocuments.moc"

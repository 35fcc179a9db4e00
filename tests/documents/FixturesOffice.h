/*
 * Holds small Word, OpenDocument and RTF sources as constants, some with the plain text a reader
 * must draw from them. The Word and OpenDocument constants are bare XML parts that a test has to
 * pack into a zip under the right names, while the RTF ones are whole documents. Parts of the
 * package with notes depend on one another: the relationships lead to the main part, its own
 * relationships lead to the notes, and the ids link calls to notes. Changing a source therefore
 * means changing its expected text and whatever part refers to it.
 */
#pragma once

#include <QByteArray>
#include <QString>

// Small office and RTF documents for the readers' tests (kept out of the test file: the meta-object
// compiler does not read raw strings).

const QByteArray kDocx = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"
            xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">
<w:body>
<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>
  <w:r><w:t>Cher </w:t></w:r><w:r><w:t xml:space="preserve">client,</w:t></w:r></w:p>
<w:p><w:r><w:t>Nom</w:t><w:tab/><w:t>Dupont</w:t><w:br/><w:t>suite</w:t></w:r>
  <w:del w:id="1"><w:r><w:delText>effacé</w:delText></w:r></w:del>
  <w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE \* MERGEFORMAT</w:instrText></w:r>
  <w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>
  <w:r><w:commentReference w:id="0"/></w:r></w:p>
<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B1</w:t></w:r></w:p><w:p><w:r><w:t>bis</w:t></w:r></w:p></w:tc></w:tr>
<w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
<w:p><mc:AlternateContent><mc:Choice><w:r><w:t>boîte</w:t></w:r></mc:Choice><mc:Fallback><w:r><w:t>boîte</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>
</w:body></w:document>)";

// Traced from kDocx: the tab stop in the paragraph properties gives nothing, while the tab in a
// run gives \t. Deleted text and the PAGE instruction are left out, but the field's result stays,
// hence "suite3". Two paragraphs in a cell are joined by a space, cells by a tab, and "boîte" is
// read from one of its two alternatives.
const QString kTexteDocx = QStringLiteral("Cher client,\nNom\tDupont\nsuite3\nA1\tB1 bis\nA2\tB2\nboîte\n");

// The tracked deletion and the annotation hold ordinary text:p paragraphs, so a reader that
// collects paragraphs without looking at their parents would let both out.
const QByteArray kOdt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0">
<office:automatic-styles/>
<office:body><office:text>
<text:tracked-changes><text:changed-region><text:deletion><text:p>supprimé</text:p></text:deletion></text:changed-region></text:tracked-changes>
<text:h text:outline-level="1">Titre</text:h>
<text:p>Un<text:s text:c="3"/>deux<text:tab/>trois<text:line-break/>quatre
  cinq<office:annotation><text:p>note cachée</text:p></office:annotation></text:p>
<table:table><table:table-row><table:table-cell><text:p>x</text:p></table:table-cell><table:table-cell><text:p>y</text:p></table:table-cell></table:table-row></table:table>
</office:text></office:body></office:document-content>)";

// text:s with a count of 3 gives three spaces, while the line end and indentation before "cinq" in
// the source shrink to one.
const QString kTexteOdt = QStringLiteral("Titre\nUn   deux\ttrois\nquatre cinq\nx\ty\n");

const QByteArray kRtf = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Times;}}{\colortbl;\red0\green0\blue0;})"
                        R"({\info{\title Secret}}{\*\generator Ecrivain;}\f0 Caf\'e9 \u233?t\'e9\par )"
                        R"(A\tab B\line C {\pict\pngblip 89504e47}\bin3 {}}fin\'80\~!})";

// The relationships of a plain Word package.
const QByteArray kRelationsWord = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
 Target="/word/document.xml"/></Relationships>)";

// A Word package whose main part is not word/document.xml (its relationships say so; a stale
// word/document.xml is there to be ignored), with foot and end notes, one of them called from a
// table cell.
const QByteArray kRelationsPaquet = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document2.xml"/>
</Relationships>)";

// The footnotes target is relative to the folder of the main part, and the endnotes target starts
// from the package root. Both must lead into word/.
const QByteArray kRelationsDocument2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes" Target="/word/endnotes.xml"/>
</Relationships>)";

// A footnote and an endnote both have the id 1, so a note has to be looked up by kind as well as
// by id.
const QByteArray kDocumentNotes = R"(<?xml version="1.0" encoding="UTF-8"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t>Some text</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:t xml:space="preserve"> with a footnote.</w:t></w:r></w:p>
<w:p><w:r><w:t>Amply annotated.</w:t></w:r><w:r><w:endnoteReference w:id="1"/></w:r></w:p>
<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r><w:r><w:footnoteReference w:id="2"/></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
<w:p><w:r><w:t>End.</w:t></w:r></w:p>
</w:body></w:document>)";

// The separator is stored as a footnote but is not text to read. Note 1 has two paragraphs, and
// its footnoteRef mark is followed by a space that must not double the one after "Note :".
const QByteArray kNotesBasPage = R"(<?xml version="1.0" encoding="UTF-8"?>
<w:footnotes xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>
<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space="preserve"> Footnote text</w:t></w:r></w:p><w:p><w:r><w:t>on two paragraphs.</w:t></w:r></w:p></w:footnote>
<w:footnote w:id="2"><w:p><w:r><w:t>In a cell.</w:t></w:r></w:p></w:footnote>
</w:footnotes>)";

// Same id as the first footnote but another text, so mixing up the two parts shows in the result.
const QByteArray kNotesFin = R"(<?xml version="1.0" encoding="UTF-8"?>
<w:endnotes xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:endnote w:id="1"><w:p><w:r><w:t>See Sahlins.</w:t></w:r></w:p></w:endnote>
</w:endnotes>)";

// A note follows the paragraph that calls it, its own paragraphs joined by a space. The note
// called in a cell waits until the row is written, otherwise it would cut "Cell" from "B".
const QString kTexteDocumentNotes = QStringLiteral("Some text with a footnote.\nNote : Footnote text on two paragraphs.\n"
                                                   "Amply annotated.\nNote : See Sahlins.\nCell\tB\nNote : In a cell.\n"
                                                   "End.\n");

// Without relationships, the content types name the main part.
const QByteArray kTypesContenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/principal.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>)";

// OpenDocument keeps a note inside the paragraph that calls it, so "Some text" and " goes on." lie
// on either side of its body. The citations 1 and i are separate elements, and the second note has
// two paragraphs inside a heading.
const QByteArray kOdtNotes = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
<office:body><office:text>
<text:p>Some text<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Footnote text with a footnote.</text:p></text:note-body></text:note> goes on.</text:p>
<text:h>Last<text:note text:id="edn1" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>First part</text:p><text:p>second part.</text:p></text:note-body></text:note></text:h>
</office:text></office:body></office:document-content>)";

// The note is a group in the middle of the sentence, and \ftnalt turns the second into an endnote.
// \chftn stands for the automatic number, both at the call and in the note. \pard\plain acts
// within the group and leaves the outer paragraph as it was.
const QByteArray kRtfNotes = R"({\rtf1\ansi Some text{\super\chftn}{\footnote\pard\plain{\super\chftn} Footnote )"
                             R"(text.} goes on.\par Amply annotated.{\super\chftn}{\footnote\ftnalt\pard\plain )"
                             R"(See Sahlins.}\par})";

// A nested table with the fallback text older readers show instead.
const QByteArray kRtfTablesImbriquees =
    R"({\rtf1\ansi \trowd\cellx2000\cellx4000\cellx6000 \pard\intbl\itap1 Outer A\cell )"
    R"(\pard\intbl\itap2 Deep A\nestcell Deep B\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow})"
    R"({\nonesttables\par NESTED FALLBACK ONE\par}\pard\intbl\itap1\cell Outer C\par more\cell \row )"
    R"(\pard After\par})";

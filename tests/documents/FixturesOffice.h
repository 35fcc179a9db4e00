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

const QString kTexteDocx = QStringLiteral("Cher client,\nNom\tDupont\nsuite3\nA1\tB1 bis\nA2\tB2\nboîte\n");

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

const QString kTexteOdt = QStringLiteral("Titre\nUn   deux\ttrois\nquatre cinq\nx\ty\n");

const QByteArray kRtf = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0 Times;}}{\colortbl;\red0\green0\blue0;})"
                        R"({\info{\title Secret}}{\*\generator Ecrivain;}\f0 Caf\'e9 \u233?t\'e9\par )"
                        R"(A\tab B\line C {\pict\pngblip 89504e47}\bin3 {}}fin\'80\~!})";

#pragma once

#include "documents/TexteDocument.h"

#include <QByteArray>
#include <QString>

// The plain text of a Word (DOCX) or OpenDocument text (ODT) file, read from its zip archive
// without unpacking it: paragraphs on their own lines, tabs and breaks kept, table cells
// separated by tabs; deleted text, field codes and comments left out; each foot or end note
// on a line of its own after the paragraph (or table row) that calls it. A Word file's main part
// is the one its relationships (or else its content types) name. Nothing for any other zip, a
// broken one or an XML part with a DTD; too large past the limits.
struct LimitesOffice {
    qint64 octetsParEntree = 64LL * 1024 * 1024;
    int entrees = 10000;
    // Bytes unpacked from all the entries read, and characters of text produced.
    qint64 octetsTotal = 64LL * 1024 * 1024;
    qsizetype caracteres = kCaracteresMaxDocument;
};

TexteDocument lireOfficeFichier(const QString& chemin, const LimitesOffice& limites = {});
TexteDocument lireOfficeMemoire(const QByteArray& octets, const LimitesOffice& limites = {});

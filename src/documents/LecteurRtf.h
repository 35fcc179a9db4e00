#pragma once

#include "documents/TexteDocument.h"

#include <QByteArray>
#include <QString>

// The plain text of an RTF document: paragraphs, line breaks and tabs kept, table cells (nested
// ones too) separated by tabs and each row on its line; font, colour and style tables, document
// information, pictures, optional destinations and the fallback text of nested tables skipped;
// each note on a line of its own after the paragraph that calls it; bytes decoded in the
// document's code page. Nothing when the data is not RTF or nests too deep; too large past
// `caracteresMax` characters.
TexteDocument lireRtf(const QByteArray& octets, qsizetype caracteresMax = kCaracteresMaxDocument);

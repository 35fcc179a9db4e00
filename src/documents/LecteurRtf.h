#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The plain text of an RTF document: paragraphs, line breaks and tabs kept; font, colour and
// style tables, document information, pictures and optional destinations skipped; bytes decoded
// in the document's code page. Nothing when the data is not RTF or nests too deep.
std::optional<QString> lireRtf(const QByteArray& octets);

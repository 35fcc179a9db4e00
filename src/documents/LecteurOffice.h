#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The plain text of a Word (DOCX) or OpenDocument text (ODT) file, read from its zip archive
// without unpacking it: paragraphs on their own lines, tabs and breaks kept, table cells
// separated by tabs; deleted text, field codes and comments left out. Nothing for any other
// zip, a broken one, an XML part with a DTD, or one past the limits.
struct LimitesOffice {
    qint64 octetsParEntree = 256LL * 1024 * 1024;
    int entrees = 10000;
};

std::optional<QString> lireOfficeFichier(const QString& chemin, const LimitesOffice& limites = {});
std::optional<QString> lireOfficeMemoire(const QByteArray& octets, const LimitesOffice& limites = {});

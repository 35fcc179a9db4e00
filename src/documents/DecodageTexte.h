#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Plain text from raw bytes: a byte-order mark (UTF-8, UTF-16, UTF-32) decides; otherwise
// binary data (a NUL byte or a known binary signature) is refused, strict UTF-8 is tried, and
// Latin-1 reads the rest.
std::optional<QString> decoderTexte(const QByteArray& octets);

// True for data that is certainly not text: a NUL byte, or the signature of a PDF, an image,
// an archive, an executable or a compound office file.
bool estBinaire(const QByteArray& octets);

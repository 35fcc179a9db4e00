/*
 * Turns a file's bytes into text, or into nothing when they look binary. `decoderTexte` tries a
 * byte order mark, then `estBinaire`, then UTF-8, then Latin-1. The mark has to come first, since
 * UTF-16 and UTF-32 text normally holds NUL bytes that `estBinaire` refuses.
 */
#include "documents/DecodageTexte.h"

#include <QStringDecoder>

#include <array>

namespace {

struct Marque {
    QByteArrayView octets;
    QStringConverter::Encoding encodage;
};

// Longest first: the UTF-32 little-endian mark starts like the UTF-16 one.
const std::array<Marque, 5> kMarques = {{
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
}};

// A view built from a literal alone ends at its first NUL, so signatures holding one give their
// length. Literals are split where the next letter or digit would be read as part of the
// hexadecimal escape.
const std::array<QByteArrayView, 15> kSignaturesBinaires = {{
    QByteArrayView("%PDF"),
    QByteArrayView("PK\x03\x04", 4),
    QByteArrayView("PK\x05\x06", 4),
    QByteArrayView("\xD0\xCF\x11\xE0", 4),
    QByteArrayView("\x89PNG"),
    QByteArrayView("\xFF\xD8\xFF"),
    QByteArrayView("GIF8"),
    QByteArrayView("\x7F"
                   "ELF"),
    QByteArrayView("\x1F\x8B"),
    QByteArrayView("7z\xBC\xAF\x27\x1C"),
    QByteArrayView("Rar!\x1A\x07"),
    QByteArrayView("II*\x00", 4),
    QByteArrayView("MM\x00*", 4),
    QByteArrayView("BZh"),
    QByteArrayView("\xFD"
                   "7zXZ"),
}};

// One invalid sequence refuses the whole text, so the caller can try another encoding instead of
// showing replacement characters.
std::optional<QString> decoder(QByteArrayView octets, QStringConverter::Encoding encodage) {
    QStringDecoder decodeur(encodage, QStringConverter::Flag::Stateless);
    QString texte = decodeur.decode(octets);
    if (decodeur.hasError())
        return std::nullopt;
    return texte;
}

} // namespace

bool estBinaire(const QByteArray& octets) {
    for (QByteArrayView signature : kSignaturesBinaires)
        if (octets.startsWith(signature))
            return true;
    // RIFF containers: WebP images, WAV sounds, AVI videos.
    if (octets.startsWith("RIFF") && octets.size() >= 12)
        return true;
    return octets.contains('\0');
}

std::optional<QString> decoderTexte(const QByteArray& octets) {
    for (const Marque& marque : kMarques) {
        if (octets.startsWith(marque.octets)) {
            // NUL bytes have a place in UTF-16 and UTF-32 only.
            if (marque.encodage == QStringConverter::Utf8 && octets.contains('\0'))
                break;
            // A mark followed by undecodable bytes is not that encoding after all: go on below.
            if (std::optional<QString> texte =
                    decoder(QByteArrayView(octets).sliced(marque.octets.size()), marque.encodage))
                return texte;
            // No shorter mark is tried: bytes starting FF FE 00 00 that fail as UTF-32 are not
            // retried as UTF-16, and their NULs then make them binary.
            break;
        }
    }
    if (estBinaire(octets))
        return std::nullopt;
    // Empty input gets here and gives an empty string, not `nullopt`.
    if (std::optional<QString> texte = decoder(octets, QStringConverter::Utf8))
        return texte;
    // Latin-1 has a character for every byte, so this cannot fail: "caf\xE9 noir" is invalid UTF-8
    // and becomes "café noir".
    return QString::fromLatin1(octets);
}

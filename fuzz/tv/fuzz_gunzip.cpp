// Any bytes as a downloaded archive: unpacked or refused, never a crash, never past the cap.
#include "tv/Gunzip.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    QByteArray entree(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    QBuffer in(&entree);
    in.open(QIODevice::ReadOnly);
    QByteArray sortie;
    QBuffer out(&sortie);
    out.open(QIODevice::WriteOnly);
    constexpr qint64 kCap = 1 << 20;
    if (Gunzip::decompresser(in, out, kCap) && sortie.size() > kCap)
        __builtin_trap();
    return 0;
}

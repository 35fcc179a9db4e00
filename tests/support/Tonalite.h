#pragma once

#include <QByteArray>

#include <cmath>

// A WAV file of `secondes` of a 440 Hz tone, 8 kHz mono 16-bit: a stream the real engine plays
// from the local server.
inline QByteArray tonaliteWav(int secondes) {
    constexpr int kTaux = 8000;
    QByteArray donnees;
    for (int i = 0; i < kTaux * secondes; ++i) {
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 440 * i / kTaux));
        donnees.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray entete = "RIFF";
    auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    entete += u32(quint32(36 + donnees.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(kTaux) + u32(kTaux * 2) +
              u16(2) + u16(16) + "data" + u32(quint32(donnees.size()));
    return entete + donnees;
}

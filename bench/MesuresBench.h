#pragma once

// What the benchmark programs share: the median of timed runs and the peak memory of a process.

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>

// The middle value (upper middle for an even count) of a list taken by copy; 0 when empty.
template <class Liste> auto mediane(Liste valeurs) {
    std::sort(valeurs.begin(), valeurs.end());
    using Valeur = std::decay_t<decltype(*valeurs.begin())>;
    return valeurs.empty() ? Valeur() : valeurs[valeurs.size() / 2];
}

// The median of `tours` runs of `travail`, in milliseconds.
template <typename Travail> double medianeMs(int tours, Travail&& travail) {
    QList<double> durees;
    for (int i = 0; i < tours; ++i) {
        QElapsedTimer chrono;
        chrono.start();
        travail();
        durees.append(double(chrono.nsecsElapsed()) / 1e6);
    }
    return mediane(durees);
}

// One "Vm…" line of a process's status (this process by default) in KiB, or -1 when /proc
// cannot tell.
inline qint64 memoireProcessusKo(const char* champ, qint64 pid = 0) {
    QFile statut(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray debut = QByteArray(champ) + ':';
    for (const QByteArray& ligne : statut.readAll().split('\n'))
        if (ligne.startsWith(debut))
            return ligne.mid(debut.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak memory of a process (VmHWM) in KiB.
inline qint64 pointeMemoireKo(qint64 pid = 0) {
    return memoireProcessusKo("VmHWM", pid);
}

// The memory a process holds now (VmRSS) in KiB.
inline qint64 memoireResidenteKo() {
    return memoireProcessusKo("VmRSS");
}

// Every figure that has a target goes through `objectif`: a miss is printed as one line starting
// with "objectif manqué" and makes `issueBench` (the program's exit status) non-zero, so that
// scripts/bench can list it.
inline int& nombreObjectifsManques() {
    static int nombre = 0;
    return nombre;
}

inline bool objectif(bool atteint, const char* figure) {
    if (!atteint) {
        ++nombreObjectifsManques();
        std::printf("objectif manqué : %s\n", figure);
        std::fflush(stdout);
    }
    return atteint;
}

inline bool objectif(bool atteint, const QByteArray& figure) {
    return objectif(atteint, figure.constData());
}

inline int issueBench() {
    return nombreObjectifsManques() == 0 ? 0 : 1;
}

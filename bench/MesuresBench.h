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

// The state of the machine over a stretch of runs, to print beside timings that depend on it: the
// load average, and the share of the processors' time the host of a virtual machine took back
// ("steal" in /proc/stat), which slows threads that wait on each other more than a lone loop.
class EtatMachine {
public:
    EtatMachine() : m_debut(temps()) {}

    QByteArray description() const {
        const Temps fin = temps();
        const double total = double(fin.total - m_debut.total);
        const double vole = total > 0 ? 100.0 * double(fin.vole - m_debut.vole) / total : 0;
        QFile charge(QStringLiteral("/proc/loadavg"));
        const QByteArray moyenne =
            charge.open(QIODevice::ReadOnly) ? charge.readAll().split(' ').value(0) : QByteArray("?");
        return "load average " + moyenne + ", time taken back by the host " + QByteArray::number(vole, 'f', 1) +
               " % of all processors'";
    }

private:
    struct Temps {
        qint64 total = 0, vole = 0;
    };
    // The first line of /proc/stat: user nice system idle iowait irq softirq steal…
    static Temps temps() {
        QFile stat(QStringLiteral("/proc/stat"));
        Temps t;
        if (!stat.open(QIODevice::ReadOnly))
            return t;
        const QList<QByteArray> champs = stat.readLine().simplified().split(' ');
        for (int i = 1; i <= 8 && i < champs.size(); ++i)
            t.total += champs[i].toLongLong();
        t.vole = champs.value(8).toLongLong();
        return t;
    }
    Temps m_debut;
};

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

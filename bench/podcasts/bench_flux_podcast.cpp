// Speed of the feed reader on the generated 8 MB feed of 2,000 items (FluxGenere.h). Target:
// reading it, ordering and keeping the 300 newest, under 0.5 s (median of 7 runs).

#include "FluxGenere.h"
#include "podcasts/FluxPodcasts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QByteArray flux = FluxGenere::fluxGenere();
    std::vector<qint64> durees;
    qsizetype nombre = 0;
    for (int essai = 0; essai < 7; ++essai) {
        QElapsedTimer chrono;
        chrono.start();
        const auto episodes = FluxPodcasts::lireFlux(flux);
        durees.push_back(chrono.elapsed());
        nombre = episodes ? episodes->size() : -1;
    }
    std::sort(durees.begin(), durees.end());
    std::printf("feed of %.1f MB, 2000 items: %lld episodes kept, median %lld ms (target 500 ms)\n",
                double(flux.size()) / (1024 * 1024), (long long)nombre, (long long)durees[durees.size() / 2]);
    return durees[durees.size() / 2] < 500 && nombre == 300 ? 0 : 1;
}

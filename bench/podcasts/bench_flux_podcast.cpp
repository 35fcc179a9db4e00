// Speed of the feed reader on the generated 8 MB feed of 2,000 items (FluxGenere.h). Target:
// reading it, ordering and keeping the 300 newest, under 0.5 s (median of 7 runs).

#include "FluxGenere.h"
#include "MesuresBench.h"
#include "podcasts/FluxPodcasts.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QByteArray flux = FluxGenere::fluxGenere();
    qsizetype nombre = 0;
    const double milieu = medianeMs(7, [&] {
        const auto episodes = FluxPodcasts::lireFlux(flux);
        nombre = episodes ? episodes->size() : -1;
    });
    std::printf("feed of %.1f MB, 2000 items: %lld episodes kept, median %.0f ms (target 500 ms)\n",
                double(flux.size()) / (1024 * 1024), (long long)nombre, milieu);
    objectif(milieu < 500, "2000-item feed read under 500 ms");
    objectif(nombre == 300, "300 episodes kept");
    return issueBench();
}

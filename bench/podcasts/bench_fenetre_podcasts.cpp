// Speed of the podcasts window (offscreen) showing the episodes of the generated 2,000-item feed
// (the 300 the reader keeps), with 1,000 saved positions and 3,000 finished marks in the
// settings: from the list reaching the main thread to the rows shown and the announcement made.
// Target: under 100 ms (median of 7 runs).

#include "FluxGenere.h"
#include "MesuresBench.h"
#include "platform/Annonceur.h"
#include "platform/Dossiers.h"
#include "podcasts/FluxPodcasts.h"
#include "podcasts/LecteurPodcast.h"
#include "podcasts/ui/Podcasts.h"
#include "podcasts/ui/TablePodcasts.h"
#include "radio/AnnuaireRadio.h"
#include "radio/LecteurRadio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>

int main(int argc, char** argv) {
    QTemporaryDir dossier;
    qputenv("HOME", dossier.path().toUtf8());
    qputenv("XDG_DATA_HOME", dossier.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dossier.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto enregistreur = std::make_unique<AnnonceurEnregistreur>();
    AnnonceurEnregistreur* annonces = enregistreur.get();
    Annonceur::installer(std::move(enregistreur));

    const auto episodes = FluxPodcasts::lireFlux(FluxGenere::fluxGenere());
    if (!episodes || episodes->size() != FluxPodcasts::kEpisodesMax) {
        std::printf("the generated feed did not give %d episodes\n", FluxPodcasts::kEpisodesMax);
        return 1;
    }
    // Positions and finished marks as a long use leaves them, some of them for this feed.
    {
        const auto reglages = Dossiers::reglages();
        QVariantMap positions;
        for (int i = 0; i < 1000; ++i)
            positions.insert(QStringLiteral("https://media.exemple.org/ep%1.mp3").arg(i * 3), 60.0 + i);
        QStringList termines;
        for (int i = 0; i < 3000; ++i)
            termines << (i % 3 == 0 ? QStringLiteral("https://media.exemple.org/ep%1.mp3").arg(i / 3 * 3 + 1)
                                    : QStringLiteral("https://ailleurs.exemple.org/%1.mp3").arg(i));
        reglages->setValue(QStringLiteral("podcast.positions"), positions);
        reglages->setValue(QStringLiteral("podcast.termines"), termines);
    }

    LecteurRadio radio(AnnuaireRadio{});
    LecteurPodcast lecteur(radio);
    // The window's own fetch finds nothing; each run then hands it the feed's list.
    Podcasts podcasts(lecteur, AnnuairePodcasts{}, [](const QUrl&) { return std::optional<QByteArray>(); });
    podcasts.ouvrir();
    const PodcastTrouve podcast{QStringLiteral("Banc"), QStringLiteral("Auteur"),
                                QStringLiteral("https://flux.exemple.org/banc.xml")};

    QList<double> durees;
    for (int essai = 0; essai < 7; ++essai) {
        podcasts.ouvrirPodcast(podcast, Podcasts::Vue::resultats);
        AnnuaireRadio::poolRequetes().waitForDone();
        QApplication::processEvents();
        annonces->vider();
        QElapsedTimer chrono;
        chrono.start();
        podcasts.episodesCharges(*episodes, podcast);
        QApplication::processEvents();
        durees.append(chrono.nsecsElapsed() / 1e6);
        if (podcasts.table()->nombreLignes() != episodes->size() || annonces->annonces().size() != 1) {
            std::printf("the episodes were not shown and announced\n");
            return 1;
        }
        podcasts.revenir();
    }
    const double milieu = mediane(durees);
    std::printf("episodes of the 2,000-item feed shown (300 rows, 1,000 positions, 3,000 finished): median %.1f ms "
                "(target 100 ms) %s\n",
                milieu, milieu < 100 ? "ok" : "SLOW");
    objectif(milieu < 100, "episodes of the 2,000-item feed shown under 100 ms");
    return issueBench();
}

// What the engines loaded on first use cost the first time: the first station played (from the
// player made to the stream open, over a local server) and the first PDF read, each against the
// second one in the same process, in fresh processes (medians of several runs). The difference
// is the extra load time of the engine's module and its libraries.
//
//     bench_premier_usage [runs]
#include "MesuresBench.h"
#include "documents/ReconnaissanceTexte.h"
#include "platform/LecteurFlux.h"
#include "support/ServeurHttpTest.h"
#include "support/Tonalite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The extra time the first use may take, once per run of the program.
constexpr double kSurcoutMaximumMs = 200;

// Milliseconds from a new player to its stream open; -1 when it never opens.
double premiereLecture(const QUrl& adresse) {
    QElapsedTimer chrono;
    chrono.start();
    const std::unique_ptr<LecteurFlux> flux = LecteurFlux::creer();
    QEventLoop boucle;
    bool ouvert = false;
    QObject::connect(flux.get(), &LecteurFlux::pret, &boucle, [&] {
        ouvert = true;
        boucle.quit();
    });
    QObject::connect(flux.get(), &LecteurFlux::fin, &boucle, &QEventLoop::quit);
    QTimer::singleShot(10000, &boucle, &QEventLoop::quit);
    if (!flux->charger(adresse))
        return -1;
    boucle.exec();
    return ouvert ? double(chrono.nsecsElapsed()) / 1e6 : -1;
}

double lecturePdf(const QString& chemin) {
    QElapsedTimer chrono;
    chrono.start();
    const auto resultat = ReconnaissanceTexte::lirePDF(chemin, std::nullopt, {}, {QStringLiteral("Page %@\n\n"), {}});
    return resultat.texte && !resultat.texte->isEmpty() ? double(chrono.nsecsElapsed()) / 1e6 : -1;
}

// One child run: "first second" in milliseconds on its output.
int enfant(const QString& quoi, const QString& cible) {
    double premier = 0, second = 0;
    if (quoi == QLatin1String("--flux")) {
        premier = premiereLecture(QUrl(cible));
        second = premiereLecture(QUrl(cible));
    } else {
        premier = lecturePdf(cible);
        second = lecturePdf(cible);
    }
    std::printf("%.3f %.3f\n", premier, second);
    return premier < 0 || second < 0 ? 1 : 0;
}

struct Mesures {
    QList<double> premiers, surcouts;
    bool reussi = true;
};

Mesures mesurer(const QString& quoi, const QString& cible, int tours) {
    Mesures mesures;
    for (int tour = 0; tour < tours && mesures.reussi; ++tour) {
        QProcess processus;
        processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QEventLoop boucle;
        QObject::connect(&processus, &QProcess::finished, &boucle, &QEventLoop::quit);
        processus.start(QCoreApplication::applicationFilePath(), {quoi, cible});
        boucle.exec(); // the local server answers the child from this loop
        const QList<QByteArray> valeurs = processus.readAllStandardOutput().trimmed().split(' ');
        mesures.reussi = processus.exitCode() == 0 && valeurs.size() == 2;
        if (mesures.reussi) {
            mesures.premiers.append(valeurs[0].toDouble());
            mesures.surcouts.append(valeurs[0].toDouble() - valeurs[1].toDouble());
        }
    }
    return mesures;
}

void rapporter(const char* quoi, const Mesures& mesures) {
    if (!mesures.reussi) {
        std::printf("%s : échec\n", quoi);
        objectif(false, QByteArray(quoi) + " : réussite");
        return;
    }
    const double surcout = mediane(mesures.surcouts);
    std::printf("%-28s première fois %7.1f ms, surcoût du chargement %7.1f ms (objectif : au plus %.0f ms)\n", quoi,
                mediane(mesures.premiers), surcout, kSurcoutMaximumMs);
    objectif(surcout <= kSurcoutMaximumMs, QByteArray(quoi) + " : surcoût du premier usage");
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("CORVELUNE_SORTIE_AUDIO", "null");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 3 && args.at(1).startsWith(QLatin1String("--")))
        return enfant(args.at(1), args.at(2));
    const int tours = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 7;

    ServeurHttpTest serveur;
    serveur.repondre("/flux", {200, {{"Content-Type", "audio/wav"}}, tonaliteWav(5)});
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("lettre.pdf"));
    {
        QPdfWriter ecrivain(pdf);
        QPainter peintre(&ecrivain);
        peintre.drawText(QPointF(200, 200), QStringLiteral("Madame, Monsieur, voici la lettre promise."));
    }
    std::printf("Premier usage des moteurs chargés à la demande (%d processus neufs, médianes)\n", tours);
    rapporter("première radio jouée", mesurer(QStringLiteral("--flux"), serveur.adresse("/flux").toString(), tours));
    rapporter("premier PDF lu", mesurer(QStringLiteral("--pdf"), pdf, tours));
    return issueBench();
}

// Feeds the recogniser 12 seconds of espeak-ng English speech in blocks of 2048 frames, as the
// capture does, and prints the model's load time and memory and the decoding time as a share
// of real time (the capture must keep up: at most 0.8).
#include "MesuresBench.h"
#include "platform/BoitesVocales.h"
#include "platform/Horloge.h"
#include "platform/MoteurVocal.h"
#include "support/EntreeAudioFichier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;
    std::vector<qint16> parole;
    const QString phrase = QStringLiteral(
        "please add the site called the morning news, its address is news dot example dot com slash today, "
        "and read it back to me so that I can say yes or no before it is saved in my list");
    // About 12 seconds of speech.
    while (parole.size() < size_t(12 * EntreeAudio::kTaux)) {
        const auto morceau = EntreeAudioFichier::parole(phrase, dossier.path(), 0);
        if (morceau.empty()) {
            std::fprintf(stderr, "espeak-ng is missing\n");
            return 1;
        }
        parole.insert(parole.end(), morceau.begin(), morceau.end());
    }
    parole.resize(size_t(12 * EntreeAudio::kTaux));

    const long avant = memoireResidenteKo();
    QElapsedTimer chrono;
    chrono.start();
    auto reconnaisseur = Reconnaisseur::creer(QStringLiteral("en-US"));
    if (!reconnaisseur || !reconnaisseur->disponible()) {
        std::fprintf(stderr, "the US English model is missing\n");
        return 1;
    }
    auto boite = std::make_shared<TranscriptBox>(Horloge::courante().maintenant());
    reconnaisseur->commencer(boite);
    const double chargement = chrono.elapsed() / 1000.0;
    const long apres = memoireResidenteKo();

    chrono.restart();
    for (size_t debut = 0; debut + EntreeAudio::kBloc <= parole.size(); debut += EntreeAudio::kBloc) {
        if (boite->lire().finished) {
            // Leaving speech ended the utterance: the capture goes on with the next one.
            boite = std::make_shared<TranscriptBox>(Horloge::courante().maintenant());
            reconnaisseur->commencer(boite);
        }
        reconnaisseur->traiter(parole.data() + debut, EntreeAudio::kBloc);
    }
    reconnaisseur->finirAudio();
    const double decodage = chrono.elapsed() / 1000.0;
    std::printf("model load: %.2f s (target under 2 s), %.0f MB (target under 150 MB)\n", chargement,
                double(apres - avant) / 1024.0);
    std::printf("decoding 12 s of speech: %.2f s, %.2f of real time (target at most 0.8)\n", decodage, decodage / 12.0);
    std::printf("last result: %s\n", qPrintable(boite->lire().text));
    objectif(chargement < 2, "model load under 2 s");
    objectif(double(apres - avant) / 1024.0 < 150, "model memory under 150 MB");
    objectif(decodage / 12.0 <= 0.8, "decoding at most 0.8 of real time");
    return issueBench();
}

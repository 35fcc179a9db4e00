#pragma once

#include "platform/MoteurVocal.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// A microphone that plays a recording: a 16-bit mono WAV file, resampled to 16 kHz, handed to the
// recogniser in blocks of 2048 frames from a thread of its own, then silence until stopped. In
// real time, each block comes when a microphone would give it, so pauses last as long as heard;
// otherwise the recording comes as fast as the recogniser takes it.
class EntreeAudioFichier : public EntreeAudio {
public:
    explicit EntreeAudioFichier(std::vector<qint16> echantillons, bool tempsReel = false)
        : m_echantillons(std::move(echantillons)), m_tempsReel(tempsReel) {}
    ~EntreeAudioFichier() override { arreter(); }

    // espeak-ng's US English voice saying the text, with `silenceAvant` seconds of silence first
    // and one second after; empty when espeak-ng is missing.
    static std::vector<qint16> parole(const QString& texte, const QString& dossier, double silenceAvant = 0.5) {
        const QString chemin = dossier + QStringLiteral("/parole.wav");
        if (QProcess::execute(QStringLiteral("espeak-ng"),
                              {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), chemin,
                               QStringLiteral("--"), texte}) != 0)
            return {};
        QFile fichier(chemin);
        if (!fichier.open(QIODevice::ReadOnly))
            return {};
        std::vector<qint16> sortie(size_t(silenceAvant * kTaux), 0);
        const std::vector<qint16> lus = lireWav16k(fichier.readAll());
        if (lus.empty())
            return {};
        sortie.insert(sortie.end(), lus.begin(), lus.end());
        sortie.insert(sortie.end(), size_t(kTaux), 0);
        return sortie;
    }

    // A mono 16-bit PCM WAV at any rate, resampled (linear interpolation) to 16 kHz.
    static std::vector<qint16> lireWav16k(const QByteArray& wav) {
        if (wav.size() < 44 || !wav.startsWith("RIFF"))
            return {};
        quint32 taux = 0;
        QByteArray donnees;
        for (qsizetype pos = 12; pos + 8 <= wav.size();) {
            const QByteArray id = wav.mid(pos, 4);
            quint32 taille = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
            // espeak-ng writing to a file it cannot seek leaves the data size open.
            if (id == "data" && (taille == 0 || taille > quint32(wav.size() - pos - 8)))
                taille = quint32(wav.size() - pos - 8);
            if (id == "fmt ")
                taux = qFromLittleEndian<quint32>(wav.constData() + pos + 12);
            else if (id == "data")
                donnees = wav.mid(pos + 8, taille);
            pos += 8 + taille + (taille & 1);
        }
        if (taux == 0 || donnees.isEmpty())
            return {};
        const auto* source = reinterpret_cast<const qint16*>(donnees.constData());
        const size_t n = size_t(donnees.size() / 2);
        const size_t m = size_t(double(n) * kTaux / taux);
        std::vector<qint16> sortie(m);
        for (size_t i = 0; i < m; ++i) {
            const double x = double(i) * taux / kTaux;
            const size_t a = std::min(size_t(x), n - 1);
            const size_t b = std::min(a + 1, n - 1);
            const double f = x - double(a);
            sortie[i] =
                qint16(qFromLittleEndian<qint16>(source + a) * (1 - f) + qFromLittleEndian<qint16>(source + b) * f);
        }
        return sortie;
    }

    Demarrage demarrer(std::function<void(const qint16*, int)> bloc) override {
        m_arret = false;
        m_fil = std::thread([this, bloc = std::move(bloc)] {
            std::vector<qint16> silence(kBloc, 0);
            const auto depart = std::chrono::steady_clock::now();
            for (size_t debut = 0; !m_arret.load(); debut += kBloc) {
                if (m_tempsReel)
                    std::this_thread::sleep_until(depart +
                                                  std::chrono::microseconds(qint64(debut + kBloc) * 1000000 / kTaux));
                if (debut + kBloc <= m_echantillons.size())
                    bloc(m_echantillons.data() + debut, kBloc);
                else {
                    bloc(silence.data(), kBloc);
                    if (!m_tempsReel)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        });
        return {};
    }
    void arreter() override {
        m_arret = true;
        if (m_fil.joinable())
            m_fil.join();
    }

private:
    std::vector<qint16> m_echantillons;
    bool m_tempsReel = false;
    std::atomic<bool> m_arret{false};
    std::thread m_fil;
};

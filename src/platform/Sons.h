#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Short named sounds of our own ("Glass": the alarm's chime), shipped as WAV files in
// resources/sons/<nom>.wav. `jouer` returns at once; the real service plays through the sound
// server (PulseAudio's simple API, served by PipeWire too) on a worker thread and is silent when
// no server answers or the sound does not exist. Tests install `SonsEnregistres`.
class Sons {
public:
    virtual ~Sons() = default;
    virtual void jouer(const QString& nom) = 0;
    // Plays samples made by the program (16-bit little-endian mono at `taux` Hz) and returns at
    // once; false when no sound server answers, so that the caller can fall back.
    virtual bool jouerEchantillons(const QByteArray& echantillons, int taux) {
        Q_UNUSED(echantillons);
        Q_UNUSED(taux);
        return false;
    }

    static Sons& courant();
    static void installer(std::unique_ptr<Sons> sons);
};

class SonsPulse : public Sons {
public:
    void jouer(const QString& nom) override;
    bool jouerEchantillons(const QByteArray& echantillons, int taux) override;
};

class SonsEnregistres : public Sons {
public:
    void jouer(const QString& nom) override { joues.append(nom); }
    bool jouerEchantillons(const QByteArray& echantillons, int) override {
        if (serveur)
            tampons.append(echantillons);
        return serveur;
    }
    QStringList joues;
    QList<QByteArray> tampons;
    bool serveur = true; // false: as if no sound server answered
};

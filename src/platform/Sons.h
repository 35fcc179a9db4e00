#pragma once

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

    static Sons& courant();
    static void installer(std::unique_ptr<Sons> sons);
};

class SonsPulse : public Sons {
public:
    void jouer(const QString& nom) override;
};

class SonsEnregistres : public Sons {
public:
    void jouer(const QString& nom) override { joues.append(nom); }
    QStringList joues;
};

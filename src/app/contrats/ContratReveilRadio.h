#pragma once

// The shared radio alarm, as the launch sequence and the shell's menu use it.
class ContratReveilRadio {
public:
    virtual ~ContratReveilRadio() = default;

    // Re-plans the stored alarm; silent. Called once at launch.
    virtual void planifier() = 0;
    // True only when the fallback ringing was sounding: it is stopped and "Sonnerie arrêtée." spoken.
    virtual bool arreterSonnerie() = 0;
    // The alarm choice list, with no proposed station.
    virtual void menuReveil() = 0;
};

#pragma once

// The shared sleep timer, as the shell's "Mise en veille…" command uses it.
class ContratMiseEnVeille {
public:
    virtual ~ContratMiseEnVeille() = default;

    // The modal sleep-timer choice list; sets or cancels the timer and says so.
    virtual void menuVeille() = 0;
};

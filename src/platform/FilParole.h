#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// What a thread that talks to speech-dispatcher shares with its owner. A daemon that hangs (its
// synthesis module blocked on a sound server that never answers) never replies to the call under
// way, a sentence or a cancel, and the program must still end at once: the owner then leaves its
// thread waiting, and that thread holds this state, never the owner, so nothing it touches is
// freed under it. The process ends without it.
struct FilParole {
    // Long enough for a daemon that answers to take our leave; short enough that quitting never
    // waits on one that does not.
    static constexpr auto kAttenteArret = std::chrono::milliseconds(250);

    std::mutex verrou;
    std::condition_variable reveil; // the thread has something to do, or is to end
    bool arret = false;             // the owner is gone: nothing more is asked, nothing told back
    bool fini = false;
    std::condition_variable finFil;

    // Runs `boucle` on a thread that keeps the state alive as long as it runs.
    template <class Etat> static std::thread lancer(std::shared_ptr<Etat> etat, void (Etat::*boucle)()) {
        return std::thread([etat = std::move(etat), boucle] {
            ((*etat).*boucle)();
            std::lock_guard garde(etat->verrou);
            etat->fini = true;
            etat->finFil.notify_all();
        });
    }

    // Asks the thread to end and waits for it no longer than kAttenteArret; a thread still waiting
    // on the daemon then is left to itself.
    void arreter(std::thread& fil) {
        std::unique_lock garde(verrou);
        arret = true;
        reveil.notify_all();
        const bool termine = finFil.wait_for(garde, kAttenteArret, [this] { return fini; });
        garde.unlock();
        if (termine)
            fil.join();
        else
            fil.detach();
    }
};

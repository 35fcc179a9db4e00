#pragma once

#include "platform/Annonceur.h"

#include <chrono>
#include <memory>
#include <thread>

// Speaks through speech-dispatcher. The connection is opened on a worker thread as soon as the
// speaker exists, starting the daemon when none runs (on a desktop without a screen reader
// nothing else starts it): the first window is built meanwhile, and what it says waits in our
// queue until the connection is up. Neither a slow daemon start nor a missing daemon ever blocks
// the interface; when the daemon cannot be had, every announcement is silently dropped and the
// connection is tried again a few seconds later (the screen reader may start the daemon after us).
//
// Next to a screen reader on the same daemon (Orca speaks at MESSAGE on its own connection):
// our messages go at MESSAGE too, so neither cuts the other's sentence. We hand the daemon one
// sentence at a time and keep the rest in our own queue, moving on when the daemon reports the
// end of the sentence: so a new state cancels our unfinished state alone (speech-dispatcher
// cancels per connection, the screen reader's speech is untouched), while events wait their
// turn and are each heard whole. taire() cancels ours alone. Progress goes at MESSAGE as well,
// so that the job's outcome cancels it (a PROGRESS sentence outlives a cancel there).
//
// Every call to the daemon is made on the worker: a daemon that hangs (no sound server answers
// its synthesis module) holds that thread alone, and quitting leaves it behind.
class AnnonceurSpeechDispatcher : public Annonceur {
public:
    AnnonceurSpeechDispatcher();
    // Never waits on the daemon: a sentence or a cancel it does not answer is abandoned.
    ~AnnonceurSpeechDispatcher() override;

    void dire(const QString& texte, Priorite priorite, Fin fin) override;
    void taire() override;
    void definirLangue(const QString& code) override;
    // Waits, at most `delai`, until every sentence asked for has been spoken; for a process that
    // speaks one last sentence and ends.
    void attendreFin(std::chrono::milliseconds delai);

    // What the speaker shares with its worker thread, which may outlive it.
    struct Etat;

private:
    std::shared_ptr<Etat> m_etat;
    std::thread m_fil;
};

#pragma once

#include "platform/Annonceur.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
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
class AnnonceurSpeechDispatcher : public Annonceur {
public:
    AnnonceurSpeechDispatcher();
    ~AnnonceurSpeechDispatcher() override;

    void dire(const QString& texte, Priorite priorite, Fin fin) override;
    void taire() override;
    void definirLangue(const QString& code) override;
    // Waits, at most `delai`, until every sentence asked for has been spoken; for a process that
    // speaks one last sentence and ends.
    void attendreFin(std::chrono::milliseconds delai);
    // The daemon's begin, end and cancel notices, on the library's thread.
    static void notifier(size_t message, size_t client, int type);

private:
    using Horloge = std::chrono::steady_clock;
    struct Demande {
        QByteArray texte;
        Priorite priorite = Priorite::Message;
        Fin fin;
    };
    struct EnCours {
        Demande demande;
        size_t message = 0; // the daemon's number, 0 until it answered
        bool commence = false;
        Horloge::time_point echeance;
    };
    void boucle();
    bool connecter();
    // Under m_verrou.
    void terminer(bool entendue);
    void abandonner(Demande demande);

    std::mutex m_verrou;
    std::condition_variable m_reveil;
    std::condition_variable m_traite;
    std::deque<Demande> m_file;
    std::optional<EnCours> m_enCours;
    bool m_annuler = false; // the worker is to cancel what the daemon says for us
    std::set<size_t> m_finisAvantNumero;
    QByteArray m_langue = "fr";
    bool m_langueChangee = true;
    bool m_arret = false;
    // Worker thread only.
    void* m_connexion = nullptr; // SPDConnection*, kept opaque here
    Horloge::time_point m_prochainEssai;
    std::thread m_fil;
};

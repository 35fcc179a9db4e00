#pragma once

#include "platform/Annonceur.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Speaks through speech-dispatcher. The connection is opened lazily on a worker thread, so
// neither a slow daemon start nor a missing daemon ever blocks the interface; without a
// daemon every announcement is silently dropped, and the connection is tried again a few
// seconds later (the screen reader may start the daemon after us).
//
// Next to a screen reader on the same daemon (Orca speaks at MESSAGE on its own connection):
// our messages go at MESSAGE too, so neither cuts the other's sentence, and each new message
// first cancels our own unfinished speech (speech-dispatcher cancels per connection, so the
// screen reader's is untouched); taire() cancels ours alone. Progress goes at PROGRESS.
class AnnonceurSpeechDispatcher : public Annonceur {
public:
    AnnonceurSpeechDispatcher();
    ~AnnonceurSpeechDispatcher() override;

    void dire(const QString& texte, Priorite priorite) override;
    void taire() override;
    void definirLangue(const QString& code) override;
    // Waits, at most `delai`, until every sentence asked for has been handed to the daemon; for a
    // process that speaks one last sentence and ends.
    void attendreFin(std::chrono::milliseconds delai);

private:
    struct Demande {
        QByteArray texte;
        Priorite priorite = Priorite::Message;
        bool annulerAvant = false; // cancel our unfinished speech first
        bool parler = true;        // false: only the cancel
    };
    void boucle();
    bool connecter();

    std::mutex m_verrou;
    std::condition_variable m_reveil;
    std::condition_variable m_traite;
    bool m_occupe = false;
    std::deque<Demande> m_file;
    QByteArray m_langue = "fr";
    bool m_langueChangee = true;
    bool m_arret = false;
    // Worker thread only.
    void* m_connexion = nullptr; // SPDConnection*, kept opaque here
    std::chrono::steady_clock::time_point m_prochainEssai;
    std::thread m_fil;
};

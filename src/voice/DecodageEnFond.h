#pragma once

#include "platform/MoteurVocal.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The recogniser's own thread during one listen. The capture thread only hands its blocks over,
// so a recogniser slower than the microphone (a busy processor) falls behind without ever holding
// the capture back, and can catch up once the capture has stopped.
class DecodageEnFond {
public:
    // At most `capacite` samples wait: past that, newer blocks are dropped.
    DecodageEnFond(Reconnaisseur& reconnaisseur, std::size_t capacite);
    ~DecodageEnFond();
    DecodageEnFond(const DecodageEnFond&) = delete;
    DecodageEnFond& operator=(const DecodageEnFond&) = delete;

    // From the capture thread: a copy of the block joins the queue.
    void ajouter(const qint16* echantillons, int nombre);
    // Every block handed over so far has been decoded.
    bool aJour() const;
    // Drops what still waits and returns once the block being decoded is done.
    void arreter();

private:
    void decoder();

    Reconnaisseur& m_reconnaisseur;
    const std::size_t m_capacite;
    mutable std::mutex m_verrou;
    std::condition_variable m_reveil;
    std::deque<std::vector<qint16>> m_file;
    std::size_t m_enAttente = 0; // samples in the queue
    bool m_enCours = false;      // a block is being decoded
    bool m_arret = false;
    std::thread m_fil;
};

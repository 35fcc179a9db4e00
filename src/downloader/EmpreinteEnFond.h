#pragma once

#include "platform/EmpreinteSha256.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The SHA-256 of a download, computed on a thread of its own as the bytes come: hashing a large
// tool takes longer than fetching it, and the two now overlap instead of adding up. The bytes
// waiting to be hashed are capped; past the cap `ajouter` waits for the hash to catch up.
class EmpreinteEnFond {
public:
    EmpreinteEnFond();
    ~EmpreinteEnFond();
    EmpreinteEnFond(const EmpreinteEnFond&) = delete;
    EmpreinteEnFond& operator=(const EmpreinteEnFond&) = delete;

    // A block kept as it is (shared, not copied) until it is hashed.
    void ajouter(const QByteArray& bloc);
    // The 32 raw bytes once every byte given is hashed (waits for it; call it once, off the
    // interface's thread for a large file).
    QByteArray resultat();

private:
    void hacher();

    std::mutex m_verrou;
    std::condition_variable m_signal;
    std::deque<QByteArray> m_attente;
    qint64 m_octetsEnAttente = 0;
    bool m_fini = false;
    EmpreinteSha256 m_empreinte;
    std::thread m_fil;
};

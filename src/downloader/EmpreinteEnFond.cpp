/*
 * Hashes blocks on a worker thread fed through a queue guarded by one mutex. The single condition
 * variable serves both directions, room for the producer and work for the worker, hence
 * notify_all. Every call to ajouter must be over before resultat, which lets the queue drain,
 * joins the thread and then reads the digest.
 */
#include "downloader/EmpreinteEnFond.h"

namespace {
// What may wait for the hash: a few hundred milliseconds of a fast transfer.
constexpr qint64 kAttenteMax = 16 << 20;
} // namespace

EmpreinteEnFond::EmpreinteEnFond() : m_fil([this] { hacher(); }) {}

EmpreinteEnFond::~EmpreinteEnFond() {
    {
        std::lock_guard garde(m_verrou);
        m_fini = true;
        // Blocks still queued are dropped, so the join waits at most for the one being hashed.
        m_attente.clear();
    }
    m_signal.notify_all();
    if (m_fil.joinable())
        m_fil.join();
}

void EmpreinteEnFond::ajouter(const QByteArray& bloc) {
    std::unique_lock garde(m_verrou);
    // Tested before adding, so one block may carry the total past the cap.
    m_signal.wait(garde, [this] { return m_octetsEnAttente < kAttenteMax; });
    m_octetsEnAttente += bloc.size();
    m_attente.push_back(bloc);
    garde.unlock();
    m_signal.notify_all();
}

QByteArray EmpreinteEnFond::resultat() {
    {
        std::lock_guard garde(m_verrou);
        m_fini = true;
    }
    m_signal.notify_all();
    if (m_fil.joinable())
        m_fil.join();
    return m_empreinte.resultat();
}

void EmpreinteEnFond::hacher() {
    for (;;) {
        QByteArray bloc;
        {
            std::unique_lock garde(m_verrou);
            m_signal.wait(garde, [this] { return !m_attente.empty() || m_fini; });
            if (m_attente.empty())
                return;
            bloc = std::move(m_attente.front());
            m_attente.pop_front();
            m_octetsEnAttente -= bloc.size();
        }
        m_signal.notify_all();
        m_empreinte.ajouter(bloc.constData(), bloc.size());
    }
}

/*
 * Hands audio blocks to one worker thread through a bounded queue: ajouter copies them in, decoder
 * feeds them to the recogniser in order, and arreter clears the queue and joins the worker.
 */
#include "voice/DecodageEnFond.h"

DecodageEnFond::DecodageEnFond(Reconnaisseur& reconnaisseur, std::size_t capacite)
    : m_reconnaisseur(reconnaisseur), m_capacite(capacite), m_fil([this] { decoder(); }) {}

DecodageEnFond::~DecodageEnFond() {
    arreter();
}

void DecodageEnFond::ajouter(const qint16* echantillons, int nombre) {
    if (nombre <= 0)
        return;
    std::vector<qint16> bloc(echantillons, echantillons + nombre);
    {
        std::lock_guard garde(m_verrou);
        // The limit counts samples: with 1000 allowed and 900 waiting, a block of 160 is dropped
        // whole.
        if (m_arret || m_enAttente + bloc.size() > m_capacite)
            return;
        m_enAttente += bloc.size();
        m_file.push_back(std::move(bloc));
    }
    m_reveil.notify_one();
}

bool DecodageEnFond::aJour() const {
    std::lock_guard garde(m_verrou);
    return m_file.empty() && !m_enCours;
}

void DecodageEnFond::arreter() {
    {
        std::lock_guard garde(m_verrou);
        m_arret = true;
        m_file.clear();
        m_enAttente = 0;
    }
    m_reveil.notify_one();
    if (m_fil.joinable())
        m_fil.join();
}

void DecodageEnFond::decoder() {
    std::unique_lock garde(m_verrou);
    for (;;) {
        m_reveil.wait(garde, [this] { return m_arret || !m_file.empty(); });
        if (m_arret)
            return;
        std::vector<qint16> bloc = std::move(m_file.front());
        m_file.pop_front();
        m_enAttente -= bloc.size();
        m_enCours = true;
        // Decoding runs unlocked so ajouter need not wait for it; m_enCours, set beforehand, keeps
        // aJour false though the queue may be empty.
        garde.unlock();
        m_reconnaisseur.traiter(bloc.data(), int(bloc.size()));
        garde.lock();
        m_enCours = false;
    }
}

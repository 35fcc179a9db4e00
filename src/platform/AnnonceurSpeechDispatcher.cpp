#include "platform/AnnonceurSpeechDispatcher.h"

#include <libspeechd.h>

namespace {
// Past this many waiting sentences the oldest are dropped: speech that far behind is useless.
constexpr size_t kFileMax = 32;
// A missing daemon is tried again after this long: it may start after us (the screen reader
// starts it), and a daemon that went away may come back.
constexpr auto kDelaiNouvelEssai = std::chrono::seconds(5);
} // namespace

AnnonceurSpeechDispatcher::AnnonceurSpeechDispatcher() : m_fil([this] { boucle(); }) {}

AnnonceurSpeechDispatcher::~AnnonceurSpeechDispatcher() {
    {
        std::lock_guard garde(m_verrou);
        m_arret = true;
    }
    m_reveil.notify_all();
    m_fil.join();
}

void AnnonceurSpeechDispatcher::dire(const QString& texte, Priorite priorite) {
    {
        std::lock_guard garde(m_verrou);
        const bool remplace = priorite == Priorite::Message;
        // A new message makes everything of ours still waiting stale.
        if (remplace)
            m_file.clear();
        m_file.push_back({texte.toUtf8(), priorite, remplace, true});
        while (m_file.size() > kFileMax)
            m_file.pop_front();
    }
    m_reveil.notify_one();
}

void AnnonceurSpeechDispatcher::taire() {
    {
        std::lock_guard garde(m_verrou);
        // Several events of one key press ask in a row: one cancel is enough.
        if (m_file.size() == 1 && !m_file.front().parler)
            return;
        m_file.clear();
        m_file.push_back({QByteArray(), Priorite::Message, true, false});
    }
    m_reveil.notify_one();
}

void AnnonceurSpeechDispatcher::definirLangue(const QString& code) {
    std::lock_guard garde(m_verrou);
    m_langue = code.toUtf8();
    m_langueChangee = true;
}

void AnnonceurSpeechDispatcher::attendreFin(std::chrono::milliseconds delai) {
    std::unique_lock garde(m_verrou);
    m_traite.wait_for(garde, delai, [this] { return m_file.empty() && !m_occupe; });
}

bool AnnonceurSpeechDispatcher::connecter() {
    if (m_connexion)
        return true;
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant < m_prochainEssai)
        return false;
    char* erreur = nullptr;
    m_connexion = spd_open2("corvelune", "main", nullptr, SPD_MODE_THREADED, nullptr, 0, &erreur);
    free(erreur);
    if (!m_connexion)
        m_prochainEssai = maintenant + kDelaiNouvelEssai;
    return m_connexion != nullptr;
}

void AnnonceurSpeechDispatcher::boucle() {
    for (;;) {
        Demande demande;
        QByteArray langue;
        bool changerLangue = false;
        {
            std::unique_lock garde(m_verrou);
            m_reveil.wait(garde, [this] { return m_arret || !m_file.empty(); });
            if (m_arret)
                break;
            demande = std::move(m_file.front());
            m_file.pop_front();
            m_occupe = true;
            changerLangue = m_langueChangee;
            m_langueChangee = false;
            langue = m_langue;
        }
        // A new connection gets the current language and plain-text mode; the language is then
        // sent again only when it changes.
        const bool nouvelleConnexion = !m_connexion;
        if (!demande.parler && nouvelleConnexion) {
            // Nothing of ours can be speaking without a connection.
            std::lock_guard garde(m_verrou);
            m_occupe = false;
            m_traite.notify_all();
            continue;
        }
        if (!connecter()) {
            // Without a daemon the waiting sentences are dropped: spoken later they would be stale.
            std::lock_guard garde(m_verrou);
            m_file.clear();
            m_occupe = false;
            m_traite.notify_all();
            continue;
        }
        auto* connexion = static_cast<SPDConnection*>(m_connexion);
        if (nouvelleConnexion)
            spd_set_data_mode(connexion, SPD_DATA_TEXT);
        if (changerLangue || nouvelleConnexion)
            spd_set_language(connexion, langue.constData());
        const SPDPriority priorite = demande.priorite == Priorite::Progression ? SPD_PROGRESS : SPD_MESSAGE;
        // Cancelling on our own connection stops only what we said, never the screen reader.
        const bool echec = (demande.annulerAvant && spd_cancel(connexion) < 0) ||
                           (demande.parler && spd_say(connexion, priorite, demande.texte.constData()) < 0);
        if (echec) {
            // The daemon went away: reconnect next time.
            spd_close(connexion);
            m_connexion = nullptr;
        }
        {
            std::lock_guard garde(m_verrou);
            m_occupe = false;
        }
        m_traite.notify_all();
    }
    if (m_connexion)
        spd_close(static_cast<SPDConnection*>(m_connexion));
}

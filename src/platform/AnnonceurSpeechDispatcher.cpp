#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/OuvertureSpeechDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace {
// Past this many waiting sentences the oldest are dropped: speech that far behind is useless.
constexpr size_t kFileMax = 32;
// A missing daemon is tried again after this long: it may start after us (the screen reader
// starts it), and a daemon that went away may come back.
constexpr auto kDelaiNouvelEssai = std::chrono::seconds(5);
// A daemon that never reports the end of a sentence must not hold our queue: a sentence waits
// this long to begin (the screen reader may be reading ahead of it), then this long plus its
// length at a slow pace to end.
constexpr auto kAttenteDebut = std::chrono::seconds(30);
constexpr auto kAttenteFin = std::chrono::seconds(5);
constexpr int kCaracteresParSecondeLent = 6;

// speech-dispatcher's notices carry no user data: they go to the one announcer installed.
std::mutex g_verrouInstance;
AnnonceurSpeechDispatcher* g_instance = nullptr;

void surNotice(size_t message, size_t client, SPDNotificationType type);

void appelerFin(Annonceur::Fin fin, bool entendue) {
    if (!fin)
        return;
    auto* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application, [fin = std::move(fin), entendue] { fin(entendue); }, Qt::QueuedConnection);
}
} // namespace

AnnonceurSpeechDispatcher::AnnonceurSpeechDispatcher() : m_fil([this] { boucle(); }) {
    std::lock_guard garde(g_verrouInstance);
    g_instance = this;
}

AnnonceurSpeechDispatcher::~AnnonceurSpeechDispatcher() {
    {
        std::lock_guard garde(g_verrouInstance);
        if (g_instance == this)
            g_instance = nullptr;
    }
    {
        std::lock_guard garde(m_verrou);
        m_arret = true;
    }
    m_reveil.notify_all();
    m_fil.join();
}

void AnnonceurSpeechDispatcher::dire(const QString& texte, Priorite priorite, Fin fin) {
    {
        std::lock_guard garde(m_verrou);
        Demande demande{texte.toUtf8(), priorite, std::move(fin)};
        if (refusee(priorite, m_enCours || !m_file.empty())) {
            abandonner(std::move(demande));
            return;
        }
        for (Demande& attente : std::exchange(m_file, {})) {
            if (rendPerimee(priorite, attente.priorite))
                abandonner(std::move(attente));
            else
                m_file.push_back(std::move(attente));
        }
        if (m_enCours && rendPerimee(priorite, m_enCours->demande.priorite))
            m_annuler = true;
        m_file.push_back(std::move(demande));
        while (m_file.size() > kFileMax) {
            abandonner(std::move(m_file.front()));
            m_file.pop_front();
        }
    }
    m_reveil.notify_one();
}

void AnnonceurSpeechDispatcher::taire() {
    {
        std::lock_guard garde(m_verrou);
        for (Demande& attente : m_file)
            abandonner(std::move(attente));
        m_file.clear();
        if (!m_enCours)
            return;
        m_annuler = true;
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
    m_traite.wait_for(garde, delai, [this] { return m_file.empty() && !m_enCours; });
}

void AnnonceurSpeechDispatcher::terminer(bool entendue) {
    if (!m_enCours)
        return;
    appelerFin(std::move(m_enCours->demande.fin), entendue);
    m_enCours.reset();
    m_traite.notify_all();
}

void AnnonceurSpeechDispatcher::abandonner(Demande demande) {
    appelerFin(std::move(demande.fin), false);
}

namespace {
void surNotice(size_t message, size_t client, SPDNotificationType type) {
    std::lock_guard garde(g_verrouInstance);
    if (g_instance)
        AnnonceurSpeechDispatcher::notifier(message, client, int(type));
}
} // namespace

void AnnonceurSpeechDispatcher::notifier(size_t message, size_t, int type) {
    AnnonceurSpeechDispatcher* moi = g_instance;
    {
        std::lock_guard garde(moi->m_verrou);
        if (!moi->m_enCours || moi->m_enCours->message != message) {
            // The end may come before the worker has read the sentence's number.
            if (type != SPD_EVENT_BEGIN) {
                moi->m_finisAvantNumero.insert(message);
                while (moi->m_finisAvantNumero.size() > 64)
                    moi->m_finisAvantNumero.erase(moi->m_finisAvantNumero.begin());
            }
            return;
        }
        if (type == SPD_EVENT_BEGIN) {
            moi->m_enCours->commence = true;
            moi->m_enCours->echeance =
                Horloge::now() + kAttenteFin +
                std::chrono::seconds(moi->m_enCours->demande.texte.size() / kCaracteresParSecondeLent);
        } else {
            moi->terminer(type == SPD_EVENT_END);
        }
    }
    moi->m_reveil.notify_one();
}

bool AnnonceurSpeechDispatcher::connecter() {
    if (m_connexion)
        return true;
    const auto maintenant = Horloge::now();
    if (maintenant < m_prochainEssai)
        return false;
    auto* connexion = ouvrirSpeechDispatcher("main", surNotice, surNotice, surNotice);
    if (!connexion) {
        m_prochainEssai = maintenant + kDelaiNouvelEssai;
        return false;
    }
    spd_set_data_mode(connexion, SPD_DATA_TEXT);
    m_connexion = connexion;
    return true;
}

void AnnonceurSpeechDispatcher::boucle() {
    // Connected at once, not at the first sentence: starting the daemon takes a moment, which
    // passes while the first window is built.
    connecter();
    // The lock is never held over a call to the daemon: its notices take the lock on the
    // library's thread, and the interface must never wait for the daemon.
    std::unique_lock garde(m_verrou);
    for (;;) {
        const bool pret = m_arret || m_annuler || (!m_enCours && !m_file.empty()) ||
                          (m_enCours && Horloge::now() >= m_enCours->echeance);
        if (!pret) {
            // Each notice may change what we wait for (a sentence begun gets a nearer deadline,
            // one ended leaves nothing to wait on): look again after every wake-up.
            if (m_enCours) {
                // A copy: the sentence may end (and its deadline go) while this thread waits.
                const auto echeance = m_enCours->echeance;
                m_reveil.wait_until(garde, echeance);
            } else {
                m_reveil.wait(garde);
            }
            continue;
        }
        if (m_arret)
            break;
        auto* connexion = static_cast<SPDConnection*>(m_connexion);
        if (m_annuler) {
            m_annuler = false;
            // Cancelling on our own connection stops only what we said, never the screen reader.
            // The daemon's cancel notice comes later; what follows must not wait for it.
            terminer(false);
            if (!connexion)
                continue;
            garde.unlock();
            const bool echec = spd_cancel(connexion) < 0;
            if (echec)
                spd_close(connexion);
            garde.lock();
            if (echec)
                m_connexion = nullptr;
            continue;
        }
        if (m_enCours) {
            if (Horloge::now() >= m_enCours->echeance)
                terminer(true); // no notice came: take it as said
            continue;
        }
        Demande demande = std::move(m_file.front());
        m_file.pop_front();
        const QByteArray texte = demande.texte;
        // Progress too goes at MESSAGE: speech-dispatcher keeps the last PROGRESS sentence through
        // a cancel and says it later, after the outcome that made it stale. Our queue already
        // drops progress while anything of ours is said or waits.
        const SPDPriority priorite = SPD_MESSAGE;
        m_enCours = EnCours{std::move(demande), 0, false, Horloge::now() + kAttenteDebut};
        const bool changerLangue = m_langueChangee || !m_connexion;
        m_langueChangee = false;
        const QByteArray langue = m_langue;
        garde.unlock();
        int message = -1;
        if (connecter()) {
            connexion = static_cast<SPDConnection*>(m_connexion);
            if (changerLangue)
                spd_set_language(connexion, langue.constData());
            message = spd_say(connexion, priorite, texte.constData());
            if (message < 0) {
                // The daemon went away: reconnect next time.
                spd_close(connexion);
                m_connexion = nullptr;
            }
        }
        garde.lock();
        if (message < 0) {
            // Without a daemon what waits is dropped: spoken later it would be stale.
            terminer(false);
            for (Demande& attente : m_file)
                abandonner(std::move(attente));
            m_file.clear();
            m_traite.notify_all();
            continue;
        }
        if (!m_enCours)
            continue;
        m_enCours->message = size_t(message);
        if (m_finisAvantNumero.erase(size_t(message)))
            terminer(true);
    }
    garde.unlock();
    if (m_connexion)
        spd_close(static_cast<SPDConnection*>(m_connexion));
}

#include "platform/AnnonceurSpeechDispatcher.h"
#include "platform/FilParole.h"
#include "platform/OuvertureSpeechDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <optional>
#include <set>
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

struct AnnonceurSpeechDispatcher::Etat : FilParole {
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
    // The daemon's begin, end and cancel notices, on the library's thread.
    void notifier(size_t message, int type);
    // Under the lock. Once the speaker is gone nothing is told back: what the ends would reach
    // may be gone with it.
    void terminer(bool entendue);
    void abandonner(Demande demande) {
        if (!arret)
            appelerFin(std::move(demande.fin), false);
    }

    std::condition_variable traite;
    std::deque<Demande> file;
    std::optional<EnCours> enCours;
    bool annuler = false; // the worker is to cancel what the daemon says for us
    std::set<size_t> finisAvantNumero;
    QByteArray langue = "fr";
    bool langueChangee = true;
    // Worker thread only.
    SPDConnection* connexion = nullptr;
    Horloge::time_point prochainEssai;
};

namespace {
// speech-dispatcher's notices carry no user data: they go to the one speaker installed.
std::mutex g_verrouInstance;
AnnonceurSpeechDispatcher::Etat* g_instance = nullptr;
} // namespace

AnnonceurSpeechDispatcher::AnnonceurSpeechDispatcher() : m_etat(std::make_shared<Etat>()) {
    {
        std::lock_guard garde(g_verrouInstance);
        g_instance = m_etat.get();
    }
    m_fil = FilParole::lancer(m_etat, &Etat::boucle);
}

AnnonceurSpeechDispatcher::~AnnonceurSpeechDispatcher() {
    {
        std::lock_guard garde(g_verrouInstance);
        if (g_instance == m_etat.get())
            g_instance = nullptr;
    }
    m_etat->arreter(m_fil);
    // What was asked and not said goes with us, its ends untold, here rather than on a thread
    // that may never wake.
    std::deque<Etat::Demande> file;
    std::optional<Etat::EnCours> enCours;
    {
        std::lock_guard garde(m_etat->verrou);
        file = std::exchange(m_etat->file, {});
        enCours = std::exchange(m_etat->enCours, {});
    }
}

void AnnonceurSpeechDispatcher::dire(const QString& texte, Priorite priorite, Fin fin) {
    Etat& etat = *m_etat;
    {
        std::lock_guard garde(etat.verrou);
        Etat::Demande demande{texte.toUtf8(), priorite, std::move(fin)};
        if (refusee(priorite, etat.enCours || !etat.file.empty())) {
            etat.abandonner(std::move(demande));
            return;
        }
        for (Etat::Demande& attente : std::exchange(etat.file, {})) {
            if (rendPerimee(priorite, attente.priorite))
                etat.abandonner(std::move(attente));
            else
                etat.file.push_back(std::move(attente));
        }
        if (etat.enCours && rendPerimee(priorite, etat.enCours->demande.priorite))
            etat.annuler = true;
        etat.file.push_back(std::move(demande));
        while (etat.file.size() > kFileMax) {
            etat.abandonner(std::move(etat.file.front()));
            etat.file.pop_front();
        }
    }
    etat.reveil.notify_one();
}

void AnnonceurSpeechDispatcher::taire() {
    Etat& etat = *m_etat;
    {
        std::lock_guard garde(etat.verrou);
        for (Etat::Demande& attente : etat.file)
            etat.abandonner(std::move(attente));
        etat.file.clear();
        if (!etat.enCours)
            return;
        etat.annuler = true;
    }
    etat.reveil.notify_one();
}

void AnnonceurSpeechDispatcher::definirLangue(const QString& code) {
    std::lock_guard garde(m_etat->verrou);
    m_etat->langue = code.toUtf8();
    m_etat->langueChangee = true;
}

void AnnonceurSpeechDispatcher::attendreFin(std::chrono::milliseconds delai) {
    Etat& etat = *m_etat;
    std::unique_lock garde(etat.verrou);
    etat.traite.wait_for(garde, delai, [&etat] { return etat.file.empty() && !etat.enCours; });
}

void AnnonceurSpeechDispatcher::Etat::terminer(bool entendue) {
    if (!enCours)
        return;
    if (!arret)
        appelerFin(std::move(enCours->demande.fin), entendue);
    enCours.reset();
    traite.notify_all();
}

namespace {
void surNotice(size_t message, size_t, SPDNotificationType type) {
    std::lock_guard garde(g_verrouInstance);
    if (g_instance)
        g_instance->notifier(message, int(type));
}
} // namespace

void AnnonceurSpeechDispatcher::Etat::notifier(size_t message, int type) {
    {
        std::lock_guard garde(verrou);
        if (!enCours || enCours->message != message) {
            // The end may come before the worker has read the sentence's number.
            if (type != SPD_EVENT_BEGIN) {
                finisAvantNumero.insert(message);
                while (finisAvantNumero.size() > 64)
                    finisAvantNumero.erase(finisAvantNumero.begin());
            }
            return;
        }
        if (type == SPD_EVENT_BEGIN) {
            enCours->commence = true;
            enCours->echeance = Horloge::now() + kAttenteFin +
                                std::chrono::seconds(enCours->demande.texte.size() / kCaracteresParSecondeLent);
        } else {
            terminer(type == SPD_EVENT_END);
        }
    }
    reveil.notify_one();
}

bool AnnonceurSpeechDispatcher::Etat::connecter() {
    if (connexion)
        return true;
    const auto maintenant = Horloge::now();
    if (maintenant < prochainEssai)
        return false;
    connexion = ouvrirSpeechDispatcher("main", surNotice, surNotice, surNotice);
    if (!connexion) {
        prochainEssai = maintenant + kDelaiNouvelEssai;
        return false;
    }
    spd_set_data_mode(connexion, SPD_DATA_TEXT);
    return true;
}

void AnnonceurSpeechDispatcher::Etat::boucle() {
    // Connected at once, not at the first sentence: starting the daemon takes a moment, which
    // passes while the first window is built.
    connecter();
    // The lock is never held over a call to the daemon: its notices take the lock on the
    // library's thread, and the interface must never wait for the daemon.
    std::unique_lock garde(verrou);
    for (;;) {
        const bool pret =
            arret || annuler || (!enCours && !file.empty()) || (enCours && Horloge::now() >= enCours->echeance);
        if (!pret) {
            // Each notice may change what we wait for (a sentence begun gets a nearer deadline,
            // one ended leaves nothing to wait on): look again after every wake-up.
            if (enCours) {
                // A copy: the sentence may end (and its deadline go) while this thread waits.
                const auto echeance = enCours->echeance;
                reveil.wait_until(garde, echeance);
            } else {
                reveil.wait(garde);
            }
            continue;
        }
        if (arret)
            break;
        if (annuler) {
            annuler = false;
            // Cancelling on our own connection stops only what we said, never the screen reader.
            // The daemon's cancel notice comes later; what follows must not wait for it.
            terminer(false);
            if (!connexion)
                continue;
            garde.unlock();
            const bool echec = spd_cancel(connexion) < 0;
            if (echec) {
                spd_close(connexion);
                connexion = nullptr;
            }
            garde.lock();
            continue;
        }
        if (enCours) {
            if (Horloge::now() >= enCours->echeance)
                terminer(true); // no notice came: take it as said
            continue;
        }
        Demande demande = std::move(file.front());
        file.pop_front();
        const QByteArray texte = demande.texte;
        // Progress too goes at MESSAGE: speech-dispatcher keeps the last PROGRESS sentence through
        // a cancel and says it later, after the outcome that made it stale. Our queue already
        // drops progress while anything of ours is said or waits.
        const SPDPriority priorite = SPD_MESSAGE;
        enCours = EnCours{std::move(demande), 0, false, Horloge::now() + kAttenteDebut};
        const bool changerLangue = langueChangee || !connexion;
        langueChangee = false;
        const QByteArray langueDite = langue;
        garde.unlock();
        int message = -1;
        if (connecter()) {
            if (changerLangue)
                spd_set_language(connexion, langueDite.constData());
            message = spd_say(connexion, priorite, texte.constData());
            if (message < 0) {
                // The daemon went away: reconnect next time.
                spd_close(connexion);
                connexion = nullptr;
            }
        }
        garde.lock();
        if (message < 0) {
            // Without a daemon what waits is dropped: spoken later it would be stale.
            terminer(false);
            for (Demande& attente : file)
                abandonner(std::move(attente));
            file.clear();
            traite.notify_all();
            continue;
        }
        if (!enCours)
            continue;
        enCours->message = size_t(message);
        if (finisAvantNumero.erase(size_t(message)))
            terminer(true);
    }
    garde.unlock();
    if (connexion)
        spd_close(connexion);
}

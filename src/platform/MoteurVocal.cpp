#include "platform/MoteurVocal.h"

#include "platform/Attente.h"
#include "platform/FilParole.h"
#include "platform/Horloge.h"
#include "platform/OuvertureSpeechDispatcher.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <pocketsphinx.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#ifndef CORVELUNE_MODELES_SPHINX
#define CORVELUNE_MODELES_SPHINX "/usr/share/pocketsphinx/model"
#endif

// ---------------------------------------------------------------- synthesis

namespace {
using Montre = std::chrono::steady_clock;
// Longest wait for the daemon to take a sentence (starting it takes a few seconds); a missing
// daemon is asked again after kNouvelEssai.
constexpr auto kAttenteRemise = std::chrono::seconds(10);
constexpr auto kNouvelEssai = std::chrono::seconds(5);

// What the synthesis shares with its thread, which makes every call to the daemon: opening it
// (which may start it), the voice list, the sentences and the cancels. A daemon that hangs holds
// that thread alone: the interface waits for it only with the event loop turning and a bound.
struct EtatSynthese : FilParole {
    struct Phrase {
        QByteArray texte;
        QByteArray langue;
        QByteArray voix; // empty: the language's default voice
        unsigned numero = 0;
    };

    void boucle();
    bool connecter();
    void fermer() {
        spd_close(connexion);
        connexion = nullptr;
    }
    // A call to the daemon, made without the lock (the notices take it on the library's thread).
    template <class Appel> void appeler(std::unique_lock<std::mutex>& garde, Appel appel) {
        appelDepuis = Montre::now();
        garde.unlock();
        appel();
        garde.lock();
        appelDepuis.reset();
    }
    // A begin or end notice, on the library's thread.
    void noter(size_t numeroDemon, bool enParole) {
        std::lock_guard garde(verrou);
        if (numeroDemon == message) {
            parle = enParole;
            return;
        }
        recues[numeroDemon] = enParole;
        while (recues.size() > 16)
            recues.erase(recues.begin());
    }

    // Asked by the owner.
    std::optional<Phrase> aDire;
    bool annuler = false;
    bool listeDemandee = false;
    // Told by the thread.
    std::optional<QList<VoixInstallee>> liste;
    unsigned derniere = 0;                         // number of the last sentence asked for
    unsigned remise = 0;                           // number of the last sentence the daemon took, or that was dropped
    std::optional<Montre::time_point> appelDepuis; // the thread waits on the daemon since then
    // Our sentence as the daemon numbered it (0 until then) and whether it is being spoken.
    size_t message = 0;
    bool parle = false;
    // Notices that came before their sentence's number did: number, and whether it was speaking.
    std::map<size_t, bool> recues;
    // Thread only.
    SPDConnection* connexion = nullptr;
    Montre::time_point prochainEssai;
};

// speech-dispatcher's notices carry no user data: they go to the one synthesis.
std::mutex g_verrouSynthese;
EtatSynthese* g_synthese = nullptr;

void surDebut(size_t message, size_t, SPDNotificationType) {
    std::lock_guard garde(g_verrouSynthese);
    if (g_synthese)
        g_synthese->noter(message, true);
}

void surFin(size_t message, size_t, SPDNotificationType) {
    std::lock_guard garde(g_verrouSynthese);
    if (g_synthese)
        g_synthese->noter(message, false);
}

bool EtatSynthese::connecter() {
    if (connexion)
        return true;
    const auto maintenant = Montre::now();
    if (maintenant < prochainEssai)
        return false;
    connexion = ouvrirSpeechDispatcher("voix", surDebut, surFin, surFin);
    if (!connexion)
        prochainEssai = maintenant + kNouvelEssai;
    return connexion != nullptr;
}

void EtatSynthese::boucle() {
    std::unique_lock garde(verrou);
    for (;;) {
        reveil.wait(garde, [this] { return arret || annuler || aDire || (listeDemandee && !liste); });
        if (arret)
            break;
        if (annuler) {
            annuler = false;
            if (connexion)
                appeler(garde, [this] {
                    if (spd_cancel(connexion) < 0)
                        fermer();
                });
            continue;
        }
        if (listeDemandee && !liste) {
            // Without a daemon the list is empty for this run: the default voice speaks.
            QList<VoixInstallee> trouvees;
            appeler(garde, [this, &trouvees] {
                // A daemon that went away since the last prompt is opened again at once.
                SPDVoice** voix = nullptr;
                for (int essai = 0; essai < 2 && !voix; ++essai) {
                    if (!connecter())
                        return;
                    voix = spd_list_synthesis_voices(connexion);
                    if (!voix)
                        fermer();
                }
                for (SPDVoice** v = voix; v && *v; ++v)
                    trouvees.append({QString::fromUtf8((*v)->name), QString::fromUtf8((*v)->language),
                                     QString::fromUtf8((*v)->variant)});
                if (voix)
                    free_spd_voices(voix);
            });
            liste = std::move(trouvees);
            continue;
        }
        const Phrase phrase = *std::exchange(aDire, std::nullopt);
        int numeroDemon = -1;
        appeler(garde, [this, &phrase, &numeroDemon] {
            // Likewise, started again when it is gone.
            for (int essai = 0; essai < 2 && numeroDemon < 0; ++essai) {
                if (!connecter())
                    return;
                spd_set_language(connexion, phrase.langue.constData());
                if (!phrase.voix.isEmpty())
                    spd_set_synthesis_voice(connexion, phrase.voix.constData());
                spd_set_voice_rate(connexion, -5);
                numeroDemon = spd_say(connexion, SPD_MESSAGE, phrase.texte.constData());
                if (numeroDemon < 0)
                    fermer();
            }
        });
        remise = phrase.numero;
        if (numeroDemon >= 0 && phrase.numero == derniere) {
            message = size_t(numeroDemon);
            if (const auto recue = recues.find(message); recue != recues.end())
                parle = recue->second;
            recues.clear();
        }
    }
    garde.unlock();
    if (connexion)
        spd_close(connexion);
}

// A connection of its own, apart from the announcements': cancelling a prompt never cancels an
// announcement, and the begin and end notices are ours alone.
class SyntheseSpeechDispatcher : public Synthese {
public:
    SyntheseSpeechDispatcher() : m_etat(std::make_shared<EtatSynthese>()) {
        {
            std::lock_guard garde(g_verrouSynthese);
            g_synthese = m_etat.get();
        }
        m_fil = FilParole::lancer(m_etat, &EtatSynthese::boucle);
    }

    ~SyntheseSpeechDispatcher() override {
        {
            std::lock_guard garde(g_verrouSynthese);
            if (g_synthese == m_etat.get())
                g_synthese = nullptr;
        }
        m_etat->arreter(m_fil);
    }

    void parler(const QString& texte, const QString& langue, const std::optional<VoixInstallee>& voix) override {
        EtatSynthese& etat = *m_etat;
        unsigned numero = 0;
        {
            std::lock_guard garde(etat.verrou);
            numero = ++etat.derniere;
            etat.message = 0;
            etat.parle = false;
            etat.recues.clear();
            etat.aDire =
                EtatSynthese::Phrase{texte.toUtf8(), langue.toUtf8(), voix ? voix->nom.toUtf8() : QByteArray(), numero};
        }
        etat.reveil.notify_all();
        // Until the daemon has it: the prompt's own wait for its beginning starts then. A thread
        // that has waited on the daemon this long already is not waited for again.
        attendreJusqua(
            [&etat, numero] {
                std::lock_guard garde(etat.verrou);
                return etat.remise >= numero ||
                       (etat.appelDepuis && Montre::now() - *etat.appelDepuis >= kAttenteRemise);
            },
            std::chrono::duration<double>(kAttenteRemise).count());
    }
    bool parle() override {
        std::lock_guard garde(m_etat->verrou);
        return m_etat->parle;
    }
    void arreter() override {
        {
            std::lock_guard garde(m_etat->verrou);
            if (m_etat->aDire)
                m_etat->remise = m_etat->aDire->numero;
            m_etat->aDire.reset();
            m_etat->annuler = true;
        }
        m_etat->reveil.notify_all();
    }
    std::optional<QList<VoixInstallee>> voix() override {
        {
            std::lock_guard garde(m_etat->verrou);
            if (m_etat->liste || m_etat->listeDemandee)
                return m_etat->liste;
            m_etat->listeDemandee = true;
        }
        m_etat->reveil.notify_all();
        return std::nullopt;
    }

private:
    std::shared_ptr<EtatSynthese> m_etat;
    std::thread m_fil;
};

std::unique_ptr<Synthese>& synthese() {
    static std::unique_ptr<Synthese> s = std::make_unique<SyntheseSpeechDispatcher>();
    return s;
}
} // namespace

Synthese& Synthese::courante() {
    return *synthese();
}

void Synthese::installer(std::unique_ptr<Synthese> s) {
    synthese() = std::move(s);
}

// ---------------------------------------------------------------- capture

namespace {
class EntreeAudioPulse : public EntreeAudio {
public:
    ~EntreeAudioPulse() override { arreter(); }

    Demarrage demarrer(std::function<void(const qint16*, int)> bloc) override {
        const pa_sample_spec format{PA_SAMPLE_S16LE, quint32(kTaux), 1};
        pa_buffer_attr tampons{};
        tampons.maxlength = quint32(-1);
        tampons.fragsize = kBloc * 2;
        int erreur = 0;
        m_flux = pa_simple_new(nullptr, "corvelune", PA_STREAM_RECORD, nullptr, "dictée", &format, nullptr, &tampons,
                               &erreur);
        if (!m_flux) {
            if (erreur == PA_ERR_CONNECTIONREFUSED || erreur == PA_ERR_NOENTITY || erreur == PA_ERR_INVALIDSERVER)
                return {Demarrage::aucuneEntree, {}};
            return {Demarrage::echec, QString::fromUtf8(pa_strerror(erreur))};
        }
        m_arret = false;
        m_fil = std::thread([this, bloc = std::move(bloc)] {
            std::vector<qint16> echantillons(kBloc);
            int e = 0;
            while (!m_arret.load()) {
                if (pa_simple_read(m_flux, echantillons.data(), echantillons.size() * 2, &e) < 0)
                    break;
                bloc(echantillons.data(), kBloc);
            }
        });
        return {};
    }

    void arreter() override {
        m_arret = true;
        if (m_fil.joinable())
            m_fil.join();
        if (m_flux)
            pa_simple_free(m_flux);
        m_flux = nullptr;
    }

private:
    pa_simple* m_flux = nullptr;
    std::atomic<bool> m_arret{false};
    std::thread m_fil;
};

std::function<std::unique_ptr<EntreeAudio>()>& fabriqueEntree() {
    static std::function<std::unique_ptr<EntreeAudio>()> f = [] { return std::make_unique<EntreeAudioPulse>(); };
    return f;
}
} // namespace

std::unique_ptr<EntreeAudio> EntreeAudio::creer() {
    return fabriqueEntree()();
}

void EntreeAudio::installerFabrique(std::function<std::unique_ptr<EntreeAudio>()> fabrique) {
    fabriqueEntree() = std::move(fabrique);
}

// ---------------------------------------------------------------- recognition

namespace {
QString cheminModele(const char* nom) {
    return QStringLiteral(CORVELUNE_MODELES_SPHINX "/en-us/") + QLatin1String(nom);
}

bool modeleInstalle() {
    return QFileInfo(cheminModele("en-us")).isDir() && QFileInfo::exists(cheminModele("en-us.lm.bin")) &&
           QFileInfo::exists(cheminModele("cmudict-en-us.dict"));
}

// The US English model, loaded once per run on a worker thread (about a second).
struct Decodeur {
    cmd_ln_t* configuration = nullptr;
    ps_decoder_t* decodeur = nullptr;
    // How long the voice detector keeps saying "speech" after the speech has ended, in samples.
    qint64 apresParole = 0;
    std::mutex verrou;
    ~Decodeur() {
        if (decodeur)
            ps_free(decodeur);
        if (configuration)
            cmd_ln_free_r(configuration);
    }
};

std::shared_future<std::shared_ptr<Decodeur>> decodeur() {
    static std::shared_future<std::shared_ptr<Decodeur>> futur =
        std::async(std::launch::async, []() -> std::shared_ptr<Decodeur> {
            const QByteArray hmm = cheminModele("en-us").toUtf8();
            const QByteArray lm = cheminModele("en-us.lm.bin").toUtf8();
            const QByteArray dict = cheminModele("cmudict-en-us.dict").toUtf8();
            auto d = std::make_shared<Decodeur>();
            d->configuration = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                           "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
            if (d->configuration) {
                d->decodeur = ps_init(d->configuration);
                const qint64 trames = cmd_ln_int32_r(d->configuration, "-vad_postspeech");
                const qint64 parSeconde = cmd_ln_int32_r(d->configuration, "-frate");
                d->apresParole = parSeconde > 0 ? trames * EntreeAudio::kTaux / parSeconde : 0;
            }
            return d;
        }).share();
    return futur;
}

class ReconnaisseurSphinx : public Reconnaisseur {
public:
    bool disponible() override { return modeleInstalle(); }

    void commencer(std::shared_ptr<TranscriptBox> boite) override {
        auto futur = decodeur();
        attendreJusqua([&futur] { return futur.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
        m_decodeur = futur.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? futur.get().get() : nullptr;
        if (!m_decodeur || !m_decodeur->decodeur) {
            boite->echouer(QStringLiteral("pocketsphinx: the US English model could not be loaded"));
            return;
        }
        std::lock_guard garde(m_decodeur->verrou);
        m_boite = std::move(boite);
        m_dernier.clear();
        m_enParole = false;
        m_decodes = 0;
        m_ouvert = ps_start_utt(m_decodeur->decodeur) == 0;
    }

    void traiter(const qint16* echantillons, int nombre) override {
        if (!m_decodeur || !m_decodeur->decodeur)
            return;
        std::lock_guard garde(m_decodeur->verrou);
        if (!m_ouvert || !m_boite)
            return;
        ps_decoder_t* ps = m_decodeur->decodeur;
        ps_process_raw(ps, echantillons, size_t(nombre), FALSE, FALSE);
        m_decodes += nombre;
        // The decoder's voice detector only says whether the user is speaking: a pause between
        // words never ends the utterance here, the listener's own pause rule does. While the
        // user speaks every block counts as a result, so that pause is counted from the end of
        // the speech, which the detector reports only after its hangover. Results lie where
        // they are in the audio, however late the decoding runs.
        const bool enParole = ps_get_in_speech(ps) != 0;
        const QString texte = hypothese();
        const QDateTime maintenant = Horloge::courante().maintenant();
        const qint64 apres = m_decodeur->apresParole;
        if (enParole || texte != m_dernier)
            m_boite->mettre(texte, false, maintenant, m_decodes);
        else if (m_enParole)
            m_boite->mettre(texte, false, maintenant.addMSecs(-apres * 1000 / EntreeAudio::kTaux),
                            std::max<qint64>(0, m_decodes - apres));
        m_boite->avancer(m_decodes);
        m_dernier = texte;
        m_enParole = enParole;
    }

    void finirAudio() override {
        if (!m_decodeur || !m_decodeur->decodeur)
            return;
        std::lock_guard garde(m_decodeur->verrou);
        if (!m_ouvert || !m_boite)
            return;
        ps_end_utt(m_decodeur->decodeur);
        m_ouvert = false;
        m_boite->mettre(hypothese(), true, Horloge::courante().maintenant());
    }

    void annuler() override {
        if (!m_decodeur || !m_decodeur->decodeur)
            return;
        std::lock_guard garde(m_decodeur->verrou);
        if (m_ouvert)
            ps_end_utt(m_decodeur->decodeur);
        m_ouvert = false;
        if (m_boite)
            m_boite->terminer();
        m_boite.reset();
    }

private:
    QString hypothese() {
        int32 score = 0;
        const char* hyp = ps_get_hyp(m_decodeur->decodeur, &score);
        return hyp ? QString::fromUtf8(hyp) : QString();
    }

    Decodeur* m_decodeur = nullptr;
    std::shared_ptr<TranscriptBox> m_boite;
    QString m_dernier;
    bool m_enParole = false;
    bool m_ouvert = false;
    qint64 m_decodes = 0; // samples decoded in this utterance
};

std::function<std::unique_ptr<Reconnaisseur>(const QString&)>& fabriqueReconnaisseur() {
    static std::function<std::unique_ptr<Reconnaisseur>(const QString&)> f = [](const QString& etiquette) {
        return etiquette.startsWith(QLatin1String("en")) ? std::make_unique<ReconnaisseurSphinx>() : nullptr;
    };
    return f;
}
} // namespace

std::unique_ptr<Reconnaisseur> Reconnaisseur::creer(const QString& etiquette) {
    return fabriqueReconnaisseur()(etiquette);
}

void Reconnaisseur::installerFabrique(std::function<std::unique_ptr<Reconnaisseur>(const QString&)> fabrique) {
    fabriqueReconnaisseur() = std::move(fabrique);
}

// ---------------------------------------------------------------- permissions

namespace {
std::unique_ptr<Autorisations>& autorisations() {
    static std::unique_ptr<Autorisations> a = std::make_unique<AutorisationsBureau>();
    return a;
}
} // namespace

Autorisations& Autorisations::courantes() {
    return *autorisations();
}

void Autorisations::installer(std::unique_ptr<Autorisations> a) {
    autorisations() = std::move(a);
}

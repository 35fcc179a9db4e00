#include "platform/MoteurVocal.h"

#include "platform/Attente.h"
#include "platform/Horloge.h"
#include "platform/OuvertureSpeechDispatcher.h"

#include <QFileInfo>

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
// speech-dispatcher's notices carry no user data: the one synthesis connection keeps its state
// here, written by the library's thread, read by the main thread. The library calls the notices
// on the thread that also reads the daemon's answers: nothing may hold this lock while it waits
// for an answer.
struct EtatParole {
    std::mutex verrou;
    size_t message = 0; // our sentence, 0 until the daemon has numbered it
    bool parle = false;
    // Notices that came before their sentence's number did: number, and whether it was speaking.
    std::map<size_t, bool> recues;
};
EtatParole& etatParole() {
    static EtatParole etat;
    return etat;
}

void noter(size_t message, bool parle) {
    EtatParole& etat = etatParole();
    std::lock_guard garde(etat.verrou);
    if (message == etat.message) {
        etat.parle = parle;
        return;
    }
    etat.recues[message] = parle;
    while (etat.recues.size() > 16)
        etat.recues.erase(etat.recues.begin());
}

void surDebut(size_t message, size_t, SPDNotificationType) {
    noter(message, true);
}

void surFin(size_t message, size_t, SPDNotificationType) {
    noter(message, false);
}

// The connection is opened on a thread of its own, since opening may start the daemon (a few
// seconds, or never done when the daemon hangs); the caller waits for it with the event loop
// turning. What that thread opens after its caller gave up is kept for the next call.
struct Ouverture {
    std::mutex verrou;
    bool finie = false;
    bool abandonnee = false;
    SPDConnection* connexion = nullptr;
};

SPDConnection* ouvrir() {
    return ouvrirSpeechDispatcher("voix", surDebut, surFin, surFin);
}

// A connection of its own, apart from the announcements': cancelling a prompt never cancels an
// announcement, and the begin and end notices are ours alone.
class SyntheseSpeechDispatcher : public Synthese {
public:
    ~SyntheseSpeechDispatcher() override {
        if (m_ouverture) {
            std::lock_guard garde(m_ouverture->verrou);
            m_ouverture->abandonnee = true;
        }
        if (m_connexion)
            spd_close(m_connexion);
    }

    void parler(const QString& texte, const QString& langue, const std::optional<VoixInstallee>& voix) override {
        EtatParole& etat = etatParole();
        {
            std::lock_guard garde(etat.verrou);
            etat.message = 0;
            etat.parle = false;
            etat.recues.clear();
        }
        // A daemon that went away since the last prompt is opened again (and started again) at once.
        for (int essai = 0; essai < 2; ++essai) {
            if (!connecter())
                return;
            spd_set_language(m_connexion, langue.toUtf8().constData());
            if (voix)
                spd_set_synthesis_voice(m_connexion, voix->nom.toUtf8().constData());
            spd_set_voice_rate(m_connexion, -5);
            const int message = spd_say(m_connexion, SPD_MESSAGE, texte.toUtf8().constData());
            if (message < 0) {
                spd_close(m_connexion);
                m_connexion = nullptr;
                continue;
            }
            std::lock_guard garde(etat.verrou);
            etat.message = size_t(message);
            if (const auto recue = etat.recues.find(etat.message); recue != etat.recues.end())
                etat.parle = recue->second;
            etat.recues.clear();
            return;
        }
    }
    bool parle() override {
        std::lock_guard garde(etatParole().verrou);
        return etatParole().parle;
    }
    void arreter() override {
        if (m_connexion)
            spd_cancel(m_connexion);
    }
    QList<VoixInstallee> voix() override {
        QList<VoixInstallee> liste;
        if (!connecter())
            return liste;
        SPDVoice** voix = spd_list_synthesis_voices(m_connexion);
        for (SPDVoice** v = voix; v && *v; ++v)
            liste.append(
                {QString::fromUtf8((*v)->name), QString::fromUtf8((*v)->language), QString::fromUtf8((*v)->variant)});
        if (voix)
            free_spd_voices(voix);
        return liste;
    }

private:
    using Horloge = std::chrono::steady_clock;
    // Longest wait for the daemon to start; a missing daemon is asked again after kNouvelEssai.
    static constexpr double kAttenteOuverture = 10;
    static constexpr auto kNouvelEssai = std::chrono::seconds(5);

    bool connecter() {
        if (m_connexion)
            return true;
        if (!m_ouverture) {
            if (Horloge::now() < m_prochainEssai)
                return false;
            m_ouverture = std::make_shared<Ouverture>();
            std::thread([ouverture = m_ouverture] {
                SPDConnection* connexion = ouvrir();
                std::lock_guard garde(ouverture->verrou);
                if (ouverture->abandonnee && connexion)
                    spd_close(connexion);
                else
                    ouverture->connexion = connexion;
                ouverture->finie = true;
            }).detach();
        }
        const auto finie = [ouverture = m_ouverture] {
            std::lock_guard garde(ouverture->verrou);
            return ouverture->finie;
        };
        if (!attendreJusqua(finie, kAttenteOuverture))
            return false;
        m_connexion = std::exchange(m_ouverture, {})->connexion;
        if (!m_connexion)
            m_prochainEssai = Horloge::now() + kNouvelEssai;
        return m_connexion != nullptr;
    }

    SPDConnection* m_connexion = nullptr;
    std::shared_ptr<Ouverture> m_ouverture; // an open under way
    Horloge::time_point m_prochainEssai;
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
    // How long the voice detector keeps saying "speech" after the speech has ended.
    qint64 apresParoleMs = 0;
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
                d->apresParoleMs = parSeconde > 0 ? trames * 1000 / parSeconde : 0;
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
        // The decoder's voice detector only says whether the user is speaking: a pause between
        // words never ends the utterance here, the listener's own pause rule does. While the
        // user speaks every block counts as a result, so that pause is counted from the end of
        // the speech, which the detector reports only after its hangover.
        const bool enParole = ps_get_in_speech(ps) != 0;
        const QString texte = hypothese();
        const QDateTime maintenant = Horloge::courante().maintenant();
        if (enParole || texte != m_dernier)
            m_boite->mettre(texte, false, maintenant);
        else if (m_enParole)
            m_boite->mettre(texte, false, maintenant.addMSecs(-m_decodeur->apresParoleMs));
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

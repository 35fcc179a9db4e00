#include "voice/Dictation.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Attente.h"
#include "platform/Horloge.h"
#include "voice/DecodageEnFond.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The longest the recogniser may fall behind the microphone (seconds of audio): past that, the
// newest audio is dropped rather than held without bound.
constexpr double kRetardMaximal = 60;
// The longest a stopped listen waits for the recogniser to catch up (seconds).
constexpr double kRattrapage = 5;
} // namespace

Dictation::Dictation() : m_reconnaisseur(Reconnaisseur::creer(etiquetteLangue())) {
    m_disponible = m_reconnaisseur && m_reconnaisseur->disponible();
}

Dictation::~Dictation() = default;

bool Dictation::disponible() const {
    return m_disponible;
}

std::optional<QString> Dictation::raisonSansMoteur() {
    if (Reconnaisseur::moteurDisponible())
        return std::nullopt;
    return traduire("corvelune ne peut pas reconnaître la voix, car l’un de ses propres fichiers manque ou est abîmé. "
                    "Réinstallez corvelune.");
}

Dictation::Outcome Dictation::ecouter(double timeout, double silence, const std::function<bool()>& arret) {
    if (!m_disponible)
        return Failure{raisonSansMoteur().value_or(
            traduire("La reconnaissance vocale n'est pas disponible sur ce Mac pour la langue de corvelune."))};
    attendreJusqua({}, 0.25);
    lastPeak = 0;
    lastNote.clear();
    auto boite = std::make_shared<TranscriptBox>(Horloge::courante().maintenant());
    m_reconnaisseur->commencer(boite);

    auto niveau = std::make_shared<LevelBox>();
    // Declared before the capture, so that the capture thread has ended before the queue goes.
    DecodageEnFond decodage(*m_reconnaisseur, std::size_t(kRetardMaximal * EntreeAudio::kTaux));
    std::unique_ptr<EntreeAudio> entree = EntreeAudio::creer();
    // The capture thread only hands its blocks to the recogniser's thread and notes the peak.
    const EntreeAudio::Demarrage demarrage =
        entree ? entree->demarrer([&decodage, niveau](const qint16* echantillons, int nombre) {
            decodage.ajouter(echantillons, nombre);
            int pic = 0;
            for (int i = 0; i < nombre; ++i)
                pic = std::max(pic, std::abs(int(echantillons[i])));
            niveau->noter(float(pic) / 32768.0f);
        })
               : EntreeAudio::Demarrage{EntreeAudio::Demarrage::aucuneEntree, {}};
    if (demarrage.etat != EntreeAudio::Demarrage::ok) {
        m_reconnaisseur->annuler();
        if (demarrage.etat == EntreeAudio::Demarrage::aucuneEntree)
            return Failure{
                traduire("Aucune entrée audio n'est disponible. Vérifiez le micro dans les Réglages Système.")};
        return Failure{traduire("Le micro n'a pas pu démarrer : %@", {demarrage.detail})};
    }

    // The pause that ends the listen lies in the audio the recogniser has decoded: one that falls
    // behind its microphone is still hearing the user while the clock runs on.
    const qint64 pauseFinale = qint64(silence * EntreeAudio::kTaux);
    bool rattraper = true;
    const QDateTime limite = Horloge::courante().maintenant().addMSecs(qint64(timeout * 1000));
    while (Horloge::courante().maintenant() < limite && !Attente::abandonnee()) {
        attendreJusqua({}, 0.1);
        const TranscriptBox::Etat etat = boite->lire();
        if (etat.finished || etat.failure) {
            rattraper = false;
            break;
        }
        if ((arret && arret()) || Attente::abandonnee())
            break;
        if (!etat.text.isEmpty() && etat.decodes - etat.position > pauseFinale) {
            rattraper = false;
            break;
        }
    }

    entree->arreter();
    // A stop or the timeout came while the recogniser may still be behind: it first decodes what
    // the microphone gave until then, for a bounded time. After the user's pause, or once the
    // recogniser has ended, what was captured later belongs to no answer.
    if (rattraper && !decodage.aJour())
        attendreJusqua([&decodage] { return decodage.aJour(); }, kRattrapage);
    decodage.arreter();
    m_reconnaisseur->finirAudio();
    if (!boite->lire().finished)
        attendreJusqua([&boite] { return boite->lire().finished; }, 2.5);
    m_reconnaisseur->annuler();

    const TranscriptBox::Etat etat = boite->lire();
    lastPeak = niveau->peak();
    const QString texte = etat.text.trimmed();
    lastNote = texte.isEmpty() ? traduire("(rien de reconnu)") : texte;
    if (etat.failure && texte.isEmpty())
        return Failure{*etat.failure};
    if (!texte.isEmpty())
        return Heard{texte};
    if (lastPeak < 0.005f)
        return Failure{traduire("Le micro n'a capté aucun son pendant l'écoute. Vérifie l'entrée sélectionnée dans "
                                "Réglages Système, Son, Entrée, et le niveau d'entrée.")};
    return Silence{};
}

std::optional<QString> verifierAutorisations() {
    Autorisations& autorisations = Autorisations::courantes();
    if (autorisations.micro() == Autorisations::Statut::indecis) {
        auto boite = std::make_shared<SignalBox>();
        autorisations.demanderMicro([boite](bool accorde) { boite->repondre(accorde); });
        attendreJusqua([&boite] { return boite->answered(); }, 180);
    }
    if (autorisations.micro() != Autorisations::Statut::autorise)
        return traduire("L'application n'a pas accès au micro. Ouvre Réglages Système, Confidentialité et sécurité, "
                        "Microphone, et autorise corvelune.");
    if (autorisations.reconnaissance() == Autorisations::Statut::autorise)
        return std::nullopt;
    if (autorisations.reconnaissance() == Autorisations::Statut::indecis) {
        auto boite = std::make_shared<SignalBox>();
        autorisations.demanderReconnaissance([boite](bool accorde) { boite->repondre(accorde); });
        attendreJusqua([&boite] { return boite->answered(); }, 180);
        if (autorisations.reconnaissance() == Autorisations::Statut::autorise)
            return std::nullopt;
    }
    return traduire("L'application n'a pas accès à la reconnaissance vocale. Ouvre Réglages Système, Confidentialité "
                    "et sécurité, Reconnaissance vocale, et autorise corvelune.");
}

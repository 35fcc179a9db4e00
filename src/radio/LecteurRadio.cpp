/*
 * Drives one stream engine, made at the first start that has a readable address and reused
 * afterwards. m_enCours is the state the methods share: lire sets it once the engine has taken the
 * address, arreterLecture clears it, and the others test it before they touch the engine. The
 * volume lives in the settings, from which lire reads it at each start. lire leaves the speaking
 * to its caller, while arreter, echec and a new pause announce the result and then call
 * surChangement.
 */
#include "radio/LecteurRadio.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "platform/LecteurFlux.h"

#include <QSettings>
#include <QThreadPool>
#include <QUrl>

#include <cmath>

namespace {
const QString kCleVolume = QStringLiteral("radio.volume");
constexpr float kVolumeParDefaut = 0.8f;
} // namespace

LecteurRadio::LecteurRadio(AnnuaireRadio annuaire, QObject* parent)
    : QObject(parent), m_annuaire(std::move(annuaire)) {}

LecteurRadio::~LecteurRadio() = default;

float LecteurRadio::volumeRadio() {
    bool nombre = false;
    const double valeur = Dossiers::reglages()->value(kCleVolume).toDouble(&nombre);
    // A stored text such as "nan" or "inf" converts without error, so the finite test is needed
    // besides `nombre`.
    return nombre && std::isfinite(valeur) ? float(valeur) : kVolumeParDefaut;
}

void LecteurRadio::volumeRadio(float volume) {
    Dossiers::reglages()->setValue(kCleVolume, volume);
}

bool LecteurRadio::lire(const StationRadio& station) {
    // Comes before the checks, so that a refused address also leaves nothing playing.
    arreterLecture();
    // Calling an empty std::function throws, hence the test before the call.
    if (ContratLecteurPodcast* podcast = lecteurPodcast ? lecteurPodcast() : nullptr;
        podcast && podcast->episodeCharge()) {
        // The position is saved before the episode gives up its player.
        podcast->memoriserPosition();
        podcast->libererLecteur();
        podcast->signalerChangement();
    }
    const QUrl adresse(station.adresse, QUrl::StrictMode);
    if (!LecteurFlux::adresseLisible(adresse))
        return false;
    if (!m_flux) {
        m_flux = LecteurFlux::creer();
        // Connected only when the engine is created. Connecting at each start would make echec run
        // once per past start.
        connect(m_flux.get(), &LecteurFlux::fin, this, [this](LecteurFlux::Fin raison) {
            // A stream that ends or stalls later is not watched: only a failure to play counts.
            if (raison == LecteurFlux::Fin::erreur)
                echec();
        });
    }
    // Set before loading, so that the stream starts at the stored volume.
    m_flux->reglerVolume(volumeRadio());
    if (!m_flux->charger(adresse))
        return false;
    m_enCours = station;
    m_enPause = false;
    // The task runs on a pool thread and may outlast this call, so it holds its own copies instead
    // of `this` or the reference to the station.
    const AnnuaireRadio annuaire = m_annuaire;
    const QString id = station.id;
    AnnuaireRadio::poolRequetes().start([annuaire, id] { annuaire.compterClic(id); });
    if (surChangement)
        surChangement();
    return true;
}

QString LecteurRadio::phraseSansMoteur() {
    return traduire("corvelune ne peut lire ni les radios ni les podcasts, car l’un de ses propres fichiers manque "
                    "ou est abîmé. Réinstallez corvelune.");
}

void LecteurRadio::echec() {
    // An error that arrives after a stop concerns no current station and is dropped.
    if (!m_enCours)
        return;
    // Copied first, because arreterLecture empties m_enCours.
    const QString nom = m_enCours->nom;
    arreterLecture();
    annoncer(traduire("%@ ne répond pas. Choisissez une autre radio.", {nom}));
    if (surChangement)
        surChangement();
}

void LecteurRadio::arreterLecture() {
    if (m_flux && m_enCours)
        m_flux->arreter();
    m_enCours.reset();
    m_enPause = false;
}

void LecteurRadio::arreter() {
    if (!m_enCours) {
        annoncer(traduire("Aucune radio en cours."));
        return;
    }
    const QString nom = m_enCours->nom;
    arreterLecture();
    annoncer(traduire("Radio arrêtée : %@.", {nom}));
    if (surChangement)
        surChangement();
}

void LecteurRadio::basculerPause() {
    if (!m_enCours) {
        annoncer(traduire("Aucune radio en cours."));
        return;
    }
    // A copy, not a reference: lire begins by emptying m_enCours, and its argument would then
    // refer to a destroyed station.
    const StationRadio station = *m_enCours;
    if (!m_enPause) {
        m_flux->mettreEnPause(true);
        m_enPause = true;
        annoncer(traduire("Pause : %@.", {station.nom}));
        if (surChangement)
            surChangement();
        return;
    }
    // A live stream resumes at its live point: the station is started afresh.
    if (lire(station))
        annoncer(traduire("Reprise : %@.", {station.nom}));
    else
        annoncer(traduire("%@ ne répond pas. Choisissez une autre radio.", {station.nom}));
}

void LecteurRadio::changerVolume(float pas) {
    const float v = volumeRadio();
    // Rounding to tenths keeps repeated steps from drifting, and the result stays within 0 to 1:
    // 0.8 with a step of 0.1 gives 9 tenths, so 0.9, while 1.0 with the same step gives 1.1, cut
    // to 1.0.
    const float nouveau = std::min(std::round(std::max((v + pas) * 10.0f, 0.0f)) / 10.0f, 1.0f);
    volumeRadio(nouveau);
    if (m_flux && m_enCours)
        m_flux->reglerVolume(nouveau);
    annoncer(traduire("Volume %@ %.", {QString::number(std::lround(nouveau * 100.0f))}));
}

std::optional<QString> LecteurRadio::stationEnCours() const {
    return m_enCours ? std::optional(m_enCours->nom) : std::nullopt;
}

void LecteurRadio::rendreMuet(bool muet) {
    // The stored volume is left alone, which is why it can be read again when the sound comes
    // back.
    if (m_flux && m_enCours)
        m_flux->reglerVolume(muet ? 0.0 : double(volumeRadio()));
}

QString LecteurRadio::etatLecture() const {
    if (!m_enCours)
        return traduire("Aucune radio en cours");
    return m_enPause ? traduire("En pause : %@", {m_enCours->nom}) : traduire("En écoute : %@", {m_enCours->nom});
}

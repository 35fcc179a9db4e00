/*
 * Plays one podcast episode at a time through a single LecteurFlux engine, created on the first
 * start and reused afterwards. The user's actions drive the engine directly, while its signals
 * pret, temps and fin come back to surPret, surTemps and surFin, which ignore them when no episode
 * is loaded. m_enCours is the state the rest hangs on: lireEpisode sets it once the engine has
 * accepted the address, and libererLecteur clears it. Positions and finished marks go through
 * MemoirePodcasts, so a position has to be saved before the episode is released.
 */
#include "podcasts/LecteurPodcast.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "podcasts/MemoirePodcasts.h"
#include "radio/DureeParlee.h"
#include "radio/LecteurRadio.h"

#include <QUrl>

#include <cmath>

namespace {
// Below this stored position an episode starts from the beginning; above it, it resumes this
// much earlier.
constexpr double kRepriseMinimum = 10;
// A stored position of 125 resumes at 120; one of exactly 10 does not pass the minimum and starts
// from the beginning.
constexpr double kRecul = 5;
// The last seconds of an episode: stopping there, or the stream ending there, finishes it.
constexpr double kFinProche = 30;
// Playback saves its position each time it crosses a step of this many seconds.
constexpr double kPasSauvegarde = 10;

// A missing engine gets its own sentence, so that the user is not sent to check the connection for
// nothing.
QString phraseEchec() {
    if (!LecteurFlux::moteurDisponible())
        return LecteurRadio::phraseSansMoteur();
    return traduire("Cet épisode ne peut pas être lu. Vérifiez votre connexion à Internet.");
}

// Turns an absent, infinite, NaN, zero or negative length into nothing, so callers can compute
// "length minus 30" without testing the number again.
std::optional<double> dureeValable(std::optional<double> duree) {
    return duree && std::isfinite(*duree) && *duree > 0 ? duree : std::nullopt;
}
} // namespace

LecteurPodcast::LecteurPodcast(LecteurRadio& radio, QObject* parent) : QObject(parent), m_radio(radio) {}

LecteurPodcast::~LecteurPodcast() = default;

float LecteurPodcast::vitesse() {
    return MemoirePodcasts::vitesseLecture();
}

void LecteurPodcast::changement() {
    if (surChangement)
        surChangement();
}

void LecteurPodcast::signalerChangement() {
    changement();
}

// The signals are connected only when the engine is created; connecting again at each episode
// would run every handler several times.
void LecteurPodcast::preparerFlux() {
    if (m_flux)
        return;
    m_flux = LecteurFlux::creer();
    connect(m_flux.get(), &LecteurFlux::pret, this, &LecteurPodcast::surPret);
    connect(m_flux.get(), &LecteurFlux::temps, this, &LecteurPodcast::surTemps);
    connect(m_flux.get(), &LecteurFlux::fin, this, &LecteurPodcast::surFin);
}

void LecteurPodcast::lireEpisode(const EpisodePodcast& episode, const PodcastTrouve& podcast) {
    // Saving comes first because libererLecteur clears m_enCours, without which memoriserPosition
    // does nothing.
    memoriserPosition();
    libererLecteur();
    if (m_radio.enCours()) {
        m_radio.arreterLecture();
        if (m_radio.surChangement)
            m_radio.surChangement();
    }
    // Only http and https reach the engine: no local file, no mpv protocol, no page handed to a
    // downloader.
    const QUrl adresse(episode.adresse.trimmed(), QUrl::StrictMode);
    // The previous episode is already released here, so a refused address leaves nothing loaded
    // and the window still has to be refreshed.
    if (!LecteurFlux::adresseLisible(adresse)) {
        annoncer(phraseEchec());
        changement();
        return;
    }
    preparerFlux();
    m_flux->reglerVolume(LecteurRadio::volumeRadio());
    m_flux->reglerVitesse(vitesse());
    if (!m_flux->charger(adresse)) {
        annoncer(phraseEchec());
        changement();
        return;
    }
    m_repriseEnAttente.reset();
    // A finished episode starts over from the beginning. Otherwise the resume point waits in
    // m_repriseEnAttente until surPret, when the stream is ready for a seek.
    if (!MemoirePodcasts::estTermine(episode)) {
        const double stockee = MemoirePodcasts::positionEpisode(episode);
        if (stockee > kRepriseMinimum)
            m_repriseEnAttente = std::max(stockee - kRecul, 0.0);
    }
    // Set only after charger succeeded: from here on, enCours() implies that m_flux exists, which
    // the other methods rely on when they use it without a test.
    m_enCours = episode;
    m_podcast = podcast;
    m_enPause = false;
    MemoirePodcasts::memoriserDerniere(MemoirePodcasts::Derniere{episode, podcast});
    const QString suffixe =
        m_repriseEnAttente ? traduire(", reprise à %@", {dureeParlee(*m_repriseEnAttente)}) : QString();
    annoncer(traduire("Lecture : %@%@.", {episode.titre, suffixe}));
    changement();
}

void LecteurPodcast::surPret() {
    if (!m_enCours)
        return;
    if (const auto duree = dureeValable(m_flux->duree()))
        m_dureeFlux = duree;
    if (m_repriseEnAttente) {
        const double reprise = *m_repriseEnAttente;
        // Cleared before the seek, so it happens once per episode and memoriserPosition may save
        // again.
        m_repriseEnAttente.reset();
        m_flux->chercher(reprise, false);
    }
}

void LecteurPodcast::surTemps(double secondes) {
    if (!m_enCours || !std::isfinite(secondes) || secondes < 0)
        return;
    m_dernierTemps = secondes;
    if (const auto duree = dureeValable(m_flux->duree()))
        m_dureeFlux = duree;
    // With steps of 10 seconds, 29.9 gives step 2 and 30.1 gives step 3, which saves. The test is
    // for a different step, not a higher one, so a jump backwards into another step saves too.
    const auto palier = qint64(std::floor(secondes / kPasSauvegarde));
    if (palier == m_palier)
        return;
    m_palier = palier;
    memoriserPosition();
}

void LecteurPodcast::surFin(LecteurFlux::Fin raison) {
    if (!m_enCours)
        return;
    switch (raison) {
    case LecteurFlux::Fin::erreur:
        // The stored position stays as it was.
        libererLecteur();
        annoncer(phraseEchec());
        changement();
        break;
    case LecteurFlux::Fin::finDuFlux:
        // With a length of 1800, an end at 1775 is past 1770 and finishes the episode, while an
        // end at 900 counts as a dropped connection. Without a known length, the end of the stream
        // is taken as the end of the episode.
        if (const auto duree = dureeConnue(); !duree || m_dernierTemps > *duree - kFinProche) {
            // Copied because libererLecteur empties m_enCours, and the title is still needed for
            // the announcement.
            const EpisodePodcast episode = *m_enCours;
            MemoirePodcasts::marquerTermine(episode, true);
            libererLecteur();
            annoncer(traduire("Épisode terminé : %@.", {episode.titre}));
            changement();
        } else {
            // Well before its end: the connection dropped. Where it got to is kept.
            memoriserPosition();
            libererLecteur();
            annoncer(phraseEchec());
            changement();
        }
        break;
    // Nothing to do for a requested stop: the methods that release the episode do their own saving
    // and speaking.
    case LecteurFlux::Fin::arrete:
        break;
    }
}

// While the resume seek is pending, the engine may still be near the start, and saving then would
// overwrite the stored position with a tiny one. A time of 0 is skipped as well, because
// positionEpisode would take it as an order to forget. With a length of 600, 570 is stored and 571
// marks the episode finished.
void LecteurPodcast::memoriserPosition() {
    if (!m_enCours || m_repriseEnAttente)
        return;
    const double t = position();
    if (!(t > 0))
        return;
    if (const auto duree = dureeConnue(); duree && t > *duree - kFinProche)
        MemoirePodcasts::marquerTermine(*m_enCours, true);
    else
        MemoirePodcasts::positionEpisode(*m_enCours, t);
}

void LecteurPodcast::libererLecteur() {
    m_repriseEnAttente.reset();
    if (m_flux && m_enCours)
        m_flux->arreter();
    m_enCours.reset();
    m_enPause = false;
    // The last time and the stream's length serve as fallbacks in position() and dureeConnue();
    // left in place, they would be attributed to the next episode.
    m_dernierTemps = 0;
    m_palier = 0;
    m_dureeFlux.reset();
}

void LecteurPodcast::pauseOuReprise() {
    if (!m_enCours) {
        annoncer(traduire("Aucun podcast en cours."));
        return;
    }
    if (m_enPause) {
        // The speed is read from the settings again at each resume, so the stored value at that
        // moment applies.
        m_flux->reglerVitesse(vitesse());
        m_flux->mettreEnPause(false);
        m_enPause = false;
        annoncer(traduire("Reprise : %@.", {m_enCours->titre}));
    } else {
        m_flux->mettreEnPause(true);
        m_enPause = true;
        memoriserPosition();
        annoncer(traduire("Pause à %@.", {dureeParlee(position())}));
    }
    changement();
}

void LecteurPodcast::arreterPodcast() {
    if (!m_enCours) {
        annoncer(traduire("Aucun podcast en cours."));
        return;
    }
    // Kept aside because the announcement comes after the release.
    const QString titre = m_enCours->titre;
    memoriserPosition();
    libererLecteur();
    annoncer(traduire("Podcast arrêté : %@. Il reprendra là où vous en étiez.", {titre}));
    changement();
}

void LecteurPodcast::deplacerLecture(double secondes) {
    if (!m_enCours) {
        annoncer(traduire("Aucun podcast en cours."));
        return;
    }
    if (!std::isfinite(secondes))
        return;
    // At 595 of 600 seconds, a step of +30 aims at 599; at 10 seconds, a step of -30 aims at 0.
    // Without a known length there is no upper bound. The inner max keeps the target at 0 for a
    // length under 1 second.
    double cible = std::max(position() + secondes, 0.0);
    if (const auto duree = dureeConnue())
        cible = std::min(cible, std::max(*duree - 1, 0.0));
    m_flux->chercher(cible, false);
    const QString pas = QString::number(qint64(std::trunc(std::abs(secondes))));
    annoncer(secondes > 0 ? traduire("Plus %@ secondes.", {pas}) : traduire("Moins %@ secondes.", {pas}));
}

void LecteurPodcast::ajusterVolume(float pas) {
    m_radio.changerVolume(pas);
    if (m_flux && m_enCours)
        m_flux->reglerVolume(LecteurRadio::volumeRadio());
}

void LecteurPodcast::changerVitesse(float nouvelle) {
    MemoirePodcasts::ecrireVitesseLecture(nouvelle);
    // Read back through vitesse() rather than passed on directly, so the engine gets 1.0 if the
    // stored value is unusable.
    if (m_flux && m_enCours)
        m_flux->reglerVitesse(vitesse());
}

double LecteurPodcast::position() const {
    if (!m_enCours)
        return 0;
    // Once the stream is gone (it ended, or mpv is between two states) its last reported time
    // stands.
    const std::optional<double> t = m_flux ? m_flux->position() : std::nullopt;
    return t && std::isfinite(*t) && *t >= 0 ? *t : m_dernierTemps;
}

std::optional<double> LecteurPodcast::dureeConnue() const {
    if (!m_enCours)
        return std::nullopt;
    // The engine's current answer comes first, then the length it gave earlier, which surFin needs
    // once the stream has ended, and last the length announced by the feed.
    if (const auto duree = dureeValable(m_flux ? m_flux->duree() : std::nullopt))
        return duree;
    if (m_dureeFlux)
        return m_dureeFlux;
    return dureeValable(m_enCours->duree);
}

QString LecteurPodcast::ouEnEst() const {
    if (!m_enCours)
        return traduire("Aucun podcast en cours.");
    QString texte = m_enCours->titre + QStringLiteral(" : ") + dureeParlee(position());
    if (const auto duree = dureeConnue())
        texte += traduire(" sur %@", {dureeParlee(*duree)});
    if (m_enPause)
        texte += traduire(", en pause");
    return texte + QLatin1Char('.');
}

QString LecteurPodcast::statutLecture() const {
    if (!m_enCours)
        return traduire("Aucun podcast en cours");
    return m_enPause ? traduire("En pause : %@", {m_enCours->titre}) : traduire("En écoute : %@", {m_enCours->titre});
}

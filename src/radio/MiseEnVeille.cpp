/*
 * Runs a countdown to a silent radio and podcast. menuVeille turns a choice into seconds for
 * programmerVeille, which sets m_fin, the end timer and, for longer delays, a warning timer. The
 * end timer leads to endormir, the warning timer to avertirVeille. m_fin and both handles are set
 * and cleared together through annulerVeille, so tempsRestant can tell from m_fin alone whether a
 * countdown is running.
 */
#include "radio/MiseEnVeille.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "platform/Horloge.h"
#include "radio/DureeParlee.h"
#include "radio/HeureSaisie.h"
#include "radio/LecteurRadio.h"

#include <cmath>

namespace {
constexpr int kMinutes[] = {15, 30, 45, 60, 90, 120};
}

MiseEnVeille::MiseEnVeille(LecteurRadio& radio) : m_radio(radio) {}

void MiseEnVeille::programmerVeille(const std::optional<QString>& annonce, double secondes) {
    annulerVeille();
    const QDateTime maintenant = Horloge::courante().maintenant();
    m_fin = maintenant.addMSecs(qint64(std::llround(secondes * 1000)));
    m_minuteur = Minuteries::courantes().programmer(*m_fin, [this] {
        m_minuteur.oublier();
        endormir();
    });
    // Two minutes or less get no warning, as it would come too soon after the announcement. A
    // 15-minute countdown (900 s) warns at 840 s.
    if (secondes > 120)
        m_avertissement = Minuteries::courantes().programmer(
            maintenant.addMSecs(qint64(std::llround((secondes - 60) * 1000))), [this] {
                m_avertissement.oublier();
                avertirVeille();
            });
    annoncer(annonce ? *annonce : traduire("Mise en veille dans %@.", {dureeParlee(secondes)}));
}

void MiseEnVeille::annulerVeille() {
    m_minuteur.annuler();
    m_avertissement.annuler();
    m_fin.reset();
}

QString MiseEnVeille::tempsRestant() const {
    if (!m_fin)
        return traduire("désactivée");
    const double reste = double(Horloge::courante().maintenant().msecsTo(*m_fin)) / 1000;
    // The one-minute floor keeps the last seconds from reading as zero: 20 s left gives 1 minute,
    // 890 s gives 15.
    const double minutes = std::round(std::max(reste, 60.0) / 60);
    return traduire("dans %@", {dureeParlee(minutes * 60)});
}

void MiseEnVeille::endormir() {
    // Clearing first means the change callbacks below already see the countdown as off, and drops
    // a pending warning when this is called early.
    annulerVeille();
    bool arrete = false;
    if (m_radio.enCours()) {
        m_radio.arreterLecture();
        if (m_radio.surChangement)
            m_radio.surChangement();
        arrete = true;
    }
    // Calling an empty std::function throws, so the provider is tested before use; it may also
    // return null.
    if (ContratLecteurPodcast* podcast = lecteurPodcast ? lecteurPodcast() : nullptr;
        podcast && podcast->episodeCharge()) {
        // The position is saved before the player is released, and the change is signalled once
        // both are done.
        podcast->memoriserPosition();
        podcast->libererLecteur();
        podcast->signalerChangement();
        arrete = true;
    }
    if (arrete)
        annoncer(traduire("Mise en veille : écoute arrêtée. Bonne nuit."));
}

void MiseEnVeille::avertirVeille() {
    const ContratLecteurPodcast* podcast = lecteurPodcast ? lecteurPodcast() : nullptr;
    if (m_radio.enCours() || (podcast && podcast->episodeCharge()))
        annoncer(traduire("Mise en veille dans une minute."));
}

void MiseEnVeille::menuVeille() {
    QStringList elements{traduire("Désactiver la mise en veille")};
    for (int minutes : kMinutes)
        elements.append(traduire("Dans %@", {dureeParlee(minutes * 60.0)}));
    elements.append(traduire("À une heure précise…"));
    // Position 0 turns the timer off, 1 to 6 index kMinutes shifted by one (3 gives 45 minutes), 7
    // asks for a time. A change to kMinutes must also change the 6 below and the preselected 2 (30
    // minutes).
    const auto choix = Dialogues::courant().choisir(traduire("Mise en veille (actuellement %@)", {tempsRestant()}),
                                                    elements, m_fin ? 0 : 2);
    if (!choix)
        return;
    if (*choix == 0) {
        annulerVeille();
        annoncer(traduire("Mise en veille désactivée."));
        return;
    }
    if (*choix >= 1 && *choix <= 6) {
        programmerVeille(std::nullopt, kMinutes[*choix - 1] * 60.0);
        return;
    }
    const auto heure = HeureSaisie::demanderHeure(traduire("Arrêter la radio à quelle heure ?"),
                                                  traduire("Tapez l’heure, par exemple 23 h, ou 23:30."));
    if (!heure)
        return;
    // Read after the dialogs close, so the time spent typing does not lengthen the countdown.
    const QDateTime maintenant = Horloge::courante().maintenant();
    const auto cible = HeureSaisie::prochaineOccurrence(maintenant, heure->heure, heure->minute, fuseau);
    if (!cible)
        return;
    programmerVeille(traduire("La radio s’arrêtera à %@.", {HeureSaisie::formaterHeure(heure->heure, heure->minute)}),
                     double(maintenant.msecsTo(*cible)) / 1000);
}

/*
 * Keeps one alarm in the settings and arms timers from it. planifier computes the next ring and
 * arms preparerReveil, which starts the station muted, and sonner, which makes it audible,
 * schedules a check and plans the following ring. If the check finds no station, sonnerieSecours
 * chimes by rescheduling itself. Each step reads the stored setting again instead of keeping a
 * copy, so a change to the setting must be followed by planifier, as ecrireReglage does.
 */
#include "radio/ReveilRadio.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "platform/MaintienEveil.h"
#include "platform/Sons.h"
#include "radio/FavorisRadio.h"
#include "radio/HeureSaisie.h"
#include "radio/LecteurRadio.h"
#include "radio/MiseEnVeille.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {
const QString kCle = QStringLiteral("radio.reveil");
// At one chime every two seconds this lasts about a minute. The value also marks the first call of
// a series in sonnerieSecours.
constexpr int kSonneriesMax = 30;

// JSON numbers arrive as doubles: 7.0 gives 7, while 7.5 or the text "7" gives nothing. The 1e9
// bound keeps the conversion inside the range of int, outside which it would be undefined.
std::optional<int> entier(const QJsonValue& valeur) {
    if (!valeur.isDouble())
        return std::nullopt;
    const double nombre = valeur.toDouble();
    if (nombre != std::trunc(nombre) || std::fabs(nombre) > 1e9)
        return std::nullopt;
    return int(nombre);
}

// Only ever raises the volume: 0.2 becomes 0.5, 0.8 stays.
void leverVolume() {
    if (LecteurRadio::volumeRadio() < 0.5f)
        LecteurRadio::volumeRadio(0.5f);
}
} // namespace

QByteArray ReglageReveil::versJson() const {
    const QJsonObject objet{{QStringLiteral("heure"), heure},
                            {QStringLiteral("minute"), minute},
                            {QStringLiteral("station"), station.versJson()},
                            {QStringLiteral("repetition"), repetition}};
    return QJsonDocument(objet).toJson(QJsonDocument::Compact);
}

// An absent setting arrives as empty bytes, which parse to a null document, so "no alarm" and
// "unreadable alarm" give the same empty result.
std::optional<ReglageReveil> ReglageReveil::depuisJson(const QByteArray& donnees) {
    const QJsonDocument document = QJsonDocument::fromJson(donnees);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject objet = document.object();
    const auto heure = entier(objet.value(QLatin1String("heure")));
    const auto minute = entier(objet.value(QLatin1String("minute")));
    const auto repetition = entier(objet.value(QLatin1String("repetition")));
    auto station = StationRadio::depuisJson(objet.value(QLatin1String("station")));
    if (!heure || !minute || !repetition || !station)
        return std::nullopt;
    return ReglageReveil{*heure, *minute, std::move(*station), *repetition};
}

ReveilRadio::ReveilRadio(LecteurRadio& radio, MiseEnVeille& veille) : m_radio(radio), m_veille(veille) {}

// An active m_sonne means planifier took the shared hold against sleep, so it is given back here.
ReveilRadio::~ReveilRadio() {
    if (m_sonne.active())
        MaintienEveil::partage().relacher();
}

std::optional<ReglageReveil> ReveilRadio::reglage() {
    return ReglageReveil::depuisJson(Dossiers::reglages()->value(kCle).toByteArray());
}

void ReveilRadio::ecrireReglage(const std::optional<ReglageReveil>& nouveau) {
    if (nouveau)
        Dossiers::reglages()->setValue(kCle, nouveau->versJson());
    else
        Dossiers::reglages()->remove(kCle);
    planifier();
}

// Can be called at any time: it drops the old timers and the hold before deciding again, so with
// no alarm stored nothing stays armed and the computer may sleep.
void ReveilRadio::planifier() {
    m_prepa.annuler();
    m_sonne.annuler();
    MaintienEveil::partage().relacher();
    const QDateTime maintenant = Horloge::courante().maintenant();
    const auto sonnerie = prochaineSonnerie(maintenant);
    if (!sonnerie)
        return;
    MaintienEveil::partage().tenir(traduire("corvelune : réveil avec la radio"));
    const QDateTime preparation = sonnerie->addSecs(-10);
    // An alarm at 7:00:00 prepares at 6:59:50. When planned at 6:59:55 that moment has passed, so
    // only sonner is armed and it starts the station itself.
    if (preparation > maintenant)
        m_prepa = Minuteries::courantes().programmer(preparation, [this] {
            m_prepa.oublier();
            preparerReveil();
        });
    m_sonne = Minuteries::courantes().programmer(*sonnerie, [this] {
        // Forgotten before sonner runs, because sonner ends in planifier, which stores the next
        // timer in this same handle; forgetting afterwards would lose it.
        m_sonne.oublier();
        sonner();
    });
}

std::optional<QDateTime> ReveilRadio::prochaineSonnerie(const QDateTime& reference) const {
    const auto actuel = reglage();
    if (!actuel)
        return std::nullopt;
    QDateTime apres = reference;
    // Each rejected weekend day becomes the next reference. From Friday evening the tries are
    // Saturday, Sunday, then Monday, so eight are ample and the loop stays bounded.
    for (int essai = 0; essai < 8; ++essai) {
        const auto candidat = HeureSaisie::prochaineOccurrence(apres, actuel->heure, actuel->minute, fuseau);
        if (!candidat)
            return std::nullopt;
        if (actuel->repetition != 2)
            return candidat;
        // The weekday is taken in the alarm's own zone: Monday 0:30 at UTC+1 is still Sunday in
        // UTC.
        const int jour = candidat->toTimeZone(fuseau).date().dayOfWeek();
        if (jour != Qt::Saturday && jour != Qt::Sunday)
            return candidat;
        apres = *candidat;
    }
    return std::nullopt;
}

QString ReveilRadio::etatReveil() const {
    const auto actuel = reglage();
    if (!actuel)
        return traduire("Réveil : désactivé");
    const QString repetition = actuel->repetition == 2   ? traduire("du lundi au vendredi")
                               : actuel->repetition == 1 ? traduire("tous les jours")
                                                         : traduire("une seule fois");
    return traduire("Réveil à %@, %@, %@",
                    {HeureSaisie::formaterHeure(actuel->heure, actuel->minute), actuel->station.nom, repetition});
}

void ReveilRadio::menuReveil(const std::optional<StationRadio>& choisie) {
    if (!reglage()) {
        programmerReveil(choisie);
        return;
    }
    const auto choix = Dialogues::courant().choisir(
        etatReveil(), {traduire("Programmer le réveil"), traduire("Désactiver le réveil")}, 0);
    if (!choix)
        return;
    if (*choix == 0) {
        programmerReveil(choisie);
        return;
    }
    ecrireReglage(std::nullopt);
    annoncer(traduire("Réveil désactivé."));
}

// Asks for station, time and repetition in turn, and writes only once all three are answered, so
// cancelling any dialog leaves the existing alarm untouched.
void ReveilRadio::programmerReveil(const std::optional<StationRadio>& choisie) {
    QList<StationRadio> candidates;
    auto ajouter = [&candidates](const StationRadio& station) {
        // Compared by id, not by the whole record, so a station that is both playing and a
        // favourite is listed once. The first one added wins, which puts the playing station at
        // the preselected position 0.
        for (const StationRadio& deja : candidates)
            if (deja.id == station.id)
                return;
        candidates.append(station);
    };
    if (m_radio.enCours())
        ajouter(*m_radio.enCours());
    if (choisie)
        ajouter(*choisie);
    for (const StationRadio& favori : FavorisRadio::liste())
        ajouter(favori);
    if (candidates.isEmpty()) {
        Dialogues::courant().alerte(traduire("Aucune radio pour le réveil"),
                                    traduire("Ajoutez d’abord une radio à vos favoris avec Commande B, ou lancez une "
                                             "radio, puis revenez ici."),
                                    {traduire("OK")}, 0);
        return;
    }
    QStringList noms;
    for (const StationRadio& station : candidates)
        noms.append(station.nom);
    const auto station = Dialogues::courant().choisir(traduire("Radio du réveil"), noms, 0);
    if (!station || *station < 0 || *station >= candidates.size())
        return;
    const auto heure = HeureSaisie::demanderHeure(traduire("Heure du réveil"),
                                                  traduire("Tapez l’heure, par exemple 7 h 30, ou 7:30."));
    if (!heure)
        return;
    // The position chosen is stored directly as the repetition code, so the order of these three
    // texts must stay 0 once, 1 every day, 2 Monday to Friday.
    const auto repetition = Dialogues::courant().choisir(
        traduire("Répéter le réveil ?"),
        {traduire("une seule fois"), traduire("tous les jours"), traduire("du lundi au vendredi")}, 1);
    if (!repetition)
        return;
    ecrireReglage(ReglageReveil{heure->heure, heure->minute, candidates[*station], *repetition});
    annoncer(traduire("%@. corvelune doit rester ouvert ; le Mac ne se mettra pas en veille.", {etatReveil()}));
}

void ReveilRadio::preparerReveil() {
    const auto actuel = reglage();
    if (!actuel)
        return;
    // A countdown still running could stop the alarm: one due at 7:05 would silence a 7:00 ring.
    m_veille.annulerVeille();
    leverVolume();
    m_radio.lire(actuel->station);
    m_radio.rendreMuet(true);
}

void ReveilRadio::sonner() {
    const auto actuel = reglage();
    if (!actuel)
        return;
    // Normally the prepared station is already playing and only needs its sound back. If
    // preparation was skipped, or the station was stopped or changed since, it is started here,
    // with the same steps as preparerReveil but without muting.
    if (m_radio.enCours() && m_radio.enCours()->id == actuel->station.id) {
        m_radio.rendreMuet(false);
    } else {
        m_veille.annulerVeille();
        leverVolume();
        m_radio.lire(actuel->station);
    }
    annoncer(traduire("Réveil : il est %@. %@. Commande P pour arrêter.",
                      {HeureSaisie::formaterHeure(actuel->heure, actuel->minute), actuel->station.nom}));
    m_verification = Minuteries::courantes().programmer(Horloge::courante().maintenant().addSecs(20), [this] {
        m_verification.oublier();
        if (!m_radio.enCours())
            sonnerieSecours(kSonneriesMax);
    });
    // A single alarm must leave the settings before planifier runs, or it would be armed again for
    // the next day. `actuel` is a copy, so it stays usable.
    if (actuel->repetition == 0)
        Dossiers::reglages()->remove(kCle);
    planifier();
}

// Counts down from kSonneriesMax: calls with 30 to 1 each chime and schedule the next, and the
// call with 0 clears the flag. A station that starts meanwhile ends the series the same way. Later
// calls need m_sonnerieActive, so a stopped series does not resume.
void ReveilRadio::sonnerieSecours(int restants) {
    if (restants == kSonneriesMax)
        m_sonnerieActive = true;
    else if (!m_sonnerieActive)
        return;
    if (restants > 0 && !m_radio.enCours()) {
        Sons::courant().jouer(QStringLiteral("Glass"));
        m_secours = Minuteries::courantes().programmer(Horloge::courante().maintenant().addSecs(2), [this, restants] {
            m_secours.oublier();
            sonnerieSecours(restants - 1);
        });
        return;
    }
    m_sonnerieActive = false;
}

// Also works in the pause between two chimes, since the flag stays set for the whole series.
// Returns false, without speaking, when there was nothing to stop.
bool ReveilRadio::arreterSonnerie() {
    if (!m_sonnerieActive)
        return false;
    m_sonnerieActive = false;
    m_secours.annuler();
    annoncer(traduire("Sonnerie arrêtée."));
    return true;
}

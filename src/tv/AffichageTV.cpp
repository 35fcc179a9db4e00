/*
 * Turns a TV guide, a day offset and an optional open channel into the rows, labels and help text
 * of the TV window. The row methods ask chaineAffichee first: a valid index gives that channel's
 * programmes for the day, otherwise each channel gets one row with its evening programme. Results
 * are worked out again from the public fields at each call; what is kept between calls is the set
 * of formatters, rebuilt when the language changes. The binary searches need each channel's list
 * in guide.emissions sorted by start. Returned pointers lead into guide and last no longer than
 * its content.
 */
#include "tv/AffichageTV.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Horloge.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>

namespace {
// Both types hold UTF-16, so the cast needs no conversion; the QString copies the characters and
// does not depend on the ICU buffer afterwards.
QString depuisIcu(const icu::UnicodeString& texte) {
    return QString(reinterpret_cast<const QChar*>(texte.getBuffer()), texte.length());
}

// An instant's wall-clock reading in local time, as ICU sees a UTC date: the formatters then
// work in UTC and show the local reading.
UDate heureMurale(const QDateTime& instant) {
    const QDateTime local = instant.toLocalTime();
    // With local time two hours ahead of UTC, 19:00 UTC reads 21:00 here and goes on as 21:00 UTC.
    return UDate(QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch());
}

// Strict comparison for lower_bound: a programme starting exactly at the instant is not before it,
// so the search keeps it.
bool avantParDebut(const EmissionTV& e, const QDateTime& instant) {
    return e.debut < instant;
}
} // namespace

// The formatters of one interface language, made once.
struct AffichageTV::Formats {
    Langue langue;
    std::unique_ptr<icu::SimpleDateFormat> jour;
    std::unique_ptr<icu::SimpleDateFormat> heure;

    explicit Formats(Langue l) : langue(l) {
        const icu::Locale locale(identifiantLocale(l).toUtf8().constData());
        UErrorCode statut = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generateur(
            icu::DateTimePatternGenerator::createInstance(locale, statut));
        // Each pattern has its own status, so one that fails leaves a null formatter without
        // taking the other down.
        auto creer = [&](const char* gabarit) -> std::unique_ptr<icu::SimpleDateFormat> {
            UErrorCode s = U_ZERO_ERROR;
            if (!generateur)
                return nullptr;
            const icu::UnicodeString motif = generateur->getBestPattern(icu::UnicodeString(gabarit), s);
            if (U_FAILURE(s))
                return nullptr;
            auto format = std::make_unique<icu::SimpleDateFormat>(motif, locale, s);
            if (U_FAILURE(s))
                return nullptr;
            // Must stay GMT to match heureMurale; a local zone here would apply the offset twice.
            format->setTimeZone(*icu::TimeZone::getGMT());
            return format;
        };
        if (U_SUCCESS(statut)) {
            jour = creer("EEEEdMMMM");
            heure = creer("Hm");
        }
    }
};

AffichageTV::AffichageTV() = default;
AffichageTV::~AffichageTV() = default;

AffichageTV::Formats& AffichageTV::formats() const {
    const Langue langue = langueCourante();
    // A language change replaces the object, so a reference from an earlier call must not be kept
    // across one.
    if (!m_formats || m_formats->langue != langue)
        m_formats = std::make_unique<Formats>(langue);
    return *m_formats;
}

QDateTime AffichageTV::maintenant() const {
    return Horloge::courante().maintenant().toLocalTime();
}

bool AffichageTV::listeDesChaines() const {
    return chaineAffichee() == nullptr;
}

const ChaineTV* AffichageTV::chaineAffichee() const {
    // The index may be out of date after the guide changes; out of range, it counts as no open
    // channel and the channel list shows.
    if (!chaineOuverte || *chaineOuverte < 0 || *chaineOuverte >= guide.chaines.size())
        return nullptr;
    return &guide.chaines.at(*chaineOuverte);
}

QList<const EmissionTV*> AffichageTV::emissionsDuJour(const QString& identifiant) const {
    QList<const EmissionTV*> resultat;
    const auto trouve = guide.emissions.constFind(identifiant);
    if (trouve == guide.emissions.constEnd())
        return resultat;
    // From 05:00 to 05:00 the next calendar day: 23 or 25 hours on clock-change days.
    const QDate date = maintenant().date().addDays(jour);
    const QDateTime debut = QDateTime(date, QTime(5, 0), Qt::LocalTime).toUTC();
    const QDateTime fin = QDateTime(date.addDays(1), QTime(5, 0), Qt::LocalTime).toUTC();
    if (!debut.isValid() || !fin.isValid())
        return resultat;
    const QList<EmissionTV>& liste = *trouve;
    // First start at or after 05:00: a programme that began at 04:30 belongs to the day before,
    // even if it is still running. The loop then stops before a start at 05:00 the next day.
    auto it = std::lower_bound(liste.begin(), liste.end(), debut, avantParDebut);
    for (; it != liste.end() && it->debut < fin; ++it)
        resultat.append(&*it);
    return resultat;
}

// Offset of the last TV day that has a programme. Looking at the last entry of each channel is
// enough because the lists are sorted by start.
int AffichageTV::dernierJour() const {
    std::optional<QDateTime> dernier;
    for (const QList<EmissionTV>& liste : guide.emissions)
        if (!liste.isEmpty() && (!dernier || liste.last().debut > *dernier))
            dernier = liste.last().debut;
    if (!dernier)
        return 5;
    // Taking five hours off puts night programmes on their TV day: if today is the 10th and the
    // last start is the 14th at 03:00, that becomes the 13th at 22:00, so 3. A guide wholly in the
    // past would give a negative number, raised to 0 below.
    const qint64 jours = maintenant().date().daysTo(dernier->addSecs(-5 * 3600).toLocalTime().date());
    return int(std::max<qint64>(jours, 0));
}

QString AffichageTV::libelleJourTV(int decalage, bool soiree) const {
    const QDateTime date = maintenant().addDays(decalage);
    QString texte;
    Formats& f = formats();
    if (f.jour) {
        icu::UnicodeString sortie;
        f.jour->format(heureMurale(date), sortie);
        texte = depuisIcu(sortie);
    } else {
        texte = localeCourante().toString(date.date(), QStringLiteral("dddd d MMMM"));
    }
    // Tomorrow has the same wording whether or not the evening is meant; offsets other than 0 and
    // 1 give the bare date.
    if (decalage == 1)
        return traduire("demain, %@", {texte});
    if (decalage == 0)
        return soiree ? traduire("ce soir, %@", {texte}) : traduire("aujourd’hui, %@", {texte});
    return texte;
}

const EmissionTV* AffichageTV::emissionDeLaSoiree(const QString& identifiant) const {
    return emissionDeLaSoiree(identifiant, debutSoiree());
}

QDateTime AffichageTV::debutSoiree() const {
    return QDateTime(maintenant().date().addDays(jour), QTime(21, 0), Qt::LocalTime).toUTC();
}

// Two tries: first a start from 21:00 up to but not including 23:00, then whatever is still
// running at 21:00. A programme from 20:55 to 22:40 therefore yields to one starting at 22:40.
const EmissionTV* AffichageTV::emissionDeLaSoiree(const QString& identifiant, const QDateTime& debut) const {
    const auto trouve = guide.emissions.constFind(identifiant);
    if (trouve == guide.emissions.constEnd() || trouve->isEmpty() || !debut.isValid())
        return nullptr;
    const QDateTime fin = debut.addSecs(2 * 3600);
    const QList<EmissionTV>& liste = *trouve;
    auto premier = std::lower_bound(liste.begin(), liste.end(), debut, avantParDebut);
    if (premier != liste.end() && premier->debut < fin)
        return &*premier;
    // Else the programme running at 21:00, looking back from the last one starting by then.
    auto it = std::upper_bound(liste.begin(), liste.end(), debut,
                               [](const QDateTime& instant, const EmissionTV& e) { return instant < e.debut; });
    // Programmes can overlap, so the nearest earlier start is not always the one running: with
    // 18:00 to 22:00 and 20:00 to 20:30, the second is passed over and the first returned.
    while (it != liste.begin()) {
        --it;
        // Without a known end, a programme counts as over at its own start and so is not taken as
        // running.
        const QDateTime finEmission = it->fin.value_or(it->debut);
        if (finEmission > debut)
            return &*it;
    }
    return nullptr;
}

QString AffichageTV::formatHeure(const QDateTime& instant) const {
    return formatHeure(instant, formats());
}

QString AffichageTV::formatHeure(const QDateTime& instant, const Formats& f) const {
    // French is written by hand, with no-break spaces, an unpadded hour and two minute digits:
    // 9:05 gives "9 h 05". Other languages come here too when ICU gave no time formatter.
    if (f.langue == Langue::francais || !f.heure) {
        const QTime heure = instant.toLocalTime().time();
        const int minute = heure.minute();
        QString texte = QString::number(heure.hour()) + QStringLiteral("\u00A0h\u00A0");
        texte += QLatin1Char(char('0' + minute / 10));
        texte += QLatin1Char(char('0' + minute % 10));
        return texte;
    }
    icu::UnicodeString sortie;
    f.heure->format(heureMurale(instant), sortie);
    return depuisIcu(sortie);
}

QString AffichageTV::plageHoraire(const EmissionTV& emission) const {
    return plageHoraire(emission, formats());
}

QString AffichageTV::plageHoraire(const EmissionTV& emission, const Formats& f) const {
    // An end that is missing, or not later than the start, is left out and the start alone is
    // given.
    if (emission.fin && *emission.fin > emission.debut)
        return traduire("de %@ à %@", {formatHeure(emission.debut, f), formatHeure(*emission.fin, f)});
    return traduire("à %@", {formatHeure(emission.debut, f)});
}

QString partieNom(const ChaineTV& chaine) {
    return chaine.numero ? QString::number(*chaine.numero) + QStringLiteral(". ") + chaine.nom : chaine.nom;
}

QString AffichageTV::texteLigneChaine(const ChaineTV& chaine, const QDateTime& debutSoiree, const Formats& f) const {
    const EmissionTV* soiree = emissionDeLaSoiree(chaine.identifiant, debutSoiree);
    if (!soiree)
        return traduire("%@ — programme inconnu", {partieNom(chaine)});
    return partieNom(chaine) + QStringLiteral(" — ") + plageHoraire(*soiree, f) + QStringLiteral(" : ") +
           texteAffiche(soiree->titre);
}

QString AffichageTV::texteLigneEmission(const EmissionTV& emission, const Formats& f) const {
    QString texte = plageHoraire(emission, f) + QStringLiteral(" : ") + texteAffiche(emission.titre);
    if (emission.resume) {
        static const QString kFins = QStringLiteral(".!?…");
        // A full stop separates title and summary unless the title already ends a sentence: "Qui
        // ?" gets none. The test is on the shown title, after translation.
        if (texte.isEmpty() || !kFins.contains(texte.back()))
            texte += QLatin1Char('.');
        texte += QLatin1Char(' ') + texteAffiche(*emission.resume);
    }
    return texte;
}

// Takes the same branch and the same day list as lignes, so the count matches its rows; the two
// must change together.
int AffichageTV::nombreLignes() const {
    if (const ChaineTV* chaine = chaineAffichee())
        return int(emissionsDuJour(chaine->identifiant).size());
    return int(guide.chaines.size());
}

QStringList AffichageTV::lignes() const {
    QStringList resultat;
    const Formats& f = formats();
    if (const ChaineTV* chaine = chaineAffichee()) {
        for (const EmissionTV* e : emissionsDuJour(chaine->identifiant))
            resultat.append(texteLigneEmission(*e, f));
        return resultat;
    }
    resultat.reserve(guide.chaines.size());
    // Worked out once, so that the rows share one evening even if midnight passes during the loop.
    const QDateTime soiree = debutSoiree();
    for (const ChaineTV& c : guide.chaines)
        resultat.append(texteLigneChaine(c, soiree, f));
    return resultat;
}

QString AffichageTV::texteLigne(int ligne) const {
    if (const ChaineTV* chaine = chaineAffichee()) {
        const auto journeee = emissionsDuJour(chaine->identifiant);
        // The day list is rebuilt at each call and may have shrunk since the caller counted, so a
        // row out of range gives an empty string.
        return ligne >= 0 && ligne < journeee.size() ? texteLigneEmission(*journeee.at(ligne), formats()) : QString();
    }
    return ligne >= 0 && ligne < guide.chaines.size()
               ? texteLigneChaine(guide.chaines.at(ligne), debutSoiree(), formats())
               : QString();
}

QStringList AffichageTV::textesRecherche() const {
    // An open channel is searched by its full rows; the channel list by number and name, leaving
    // the evening programme out of the match.
    if (!listeDesChaines())
        return lignes();
    QStringList resultat;
    for (const ChaineTV& c : guide.chaines)
        resultat.append(partieNom(c));
    return resultat;
}

QString AffichageTV::titre() const {
    if (const ChaineTV* chaine = chaineAffichee())
        return partieNom(*chaine) + QStringLiteral(" — ") + libelleJourTV(jour, false);
    return traduire("Programme TV — %@, à partir de 21 h", {libelleJourTV(jour, true)});
}

QString AffichageTV::consigne() const {
    if (const ChaineTV* chaine = chaineAffichee())
        return traduire("%@ programmes, avec les horaires et un résumé court. Flèches pour parcourir. Entrée lit tout "
                        "le résumé du programme. Échap revient aux chaînes. Tabulation : taper un jour. Commande J : "
                        "jour suivant. Commande Majuscule J : jour précédent.",
                        {QString::number(emissionsDuJour(chaine->identifiant).size())});
    return traduire("%@ chaînes, %@. Entrée ouvre la journée d'une chaîne. Tabulation : taper un jour, par exemple "
                    "mercredi. Commande J : jour suivant. Commande Majuscule J : jour précédent. Commande U : choisir "
                    "les chaînes et mettre à jour. Échap ferme.",
                    {QString::number(guide.chaines.size()), choixAffiche.descriptionChaines()});
}

QStringList AffichageTV::titresDeLaSoiree() const {
    QStringList titres;
    const QDateTime soiree = debutSoiree();
    // Titles go out untranslated, as the guide has them; channels with no evening programme are
    // skipped, so positions do not match the rows.
    for (const ChaineTV& c : guide.chaines)
        if (const EmissionTV* e = emissionDeLaSoiree(c.identifiant, soiree))
            titres.append(e->titre);
    return titres;
}

QStringList AffichageTV::textesDeLaJournee() const {
    QStringList textes;
    const ChaineTV* chaine = chaineAffichee();
    if (!chaine)
        return textes;
    // Titles all come before the first summary, so a translator working in order has the titles
    // first. With no channel open the list is empty.
    const auto journee = emissionsDuJour(chaine->identifiant);
    for (const EmissionTV* e : journee)
        textes.append(e->titre);
    for (const EmissionTV* e : journee)
        if (e->resume)
            textes.append(*e->resume);
    return textes;
}

EtapeProgression etapePourcent(int derniere, int pourcent) {
    if (pourcent == 0)
        return {0, false};
    // With 1 as the last step, 45 gives 45 / 20 = 2 and is spoken; 59 is still step 2 and stays
    // silent. A jump from 10 to 85 speaks once, as step 4.
    if (pourcent > 0 && pourcent / 20 > derniere)
        return {pourcent / 20, true};
    return {derniere, false};
}

EtapeProgression etapeMegaoctets(int derniere, qint64 megaoctets) {
    if (megaoctets == 0)
        return {0, false};
    // Each megabyte counts as 10 %: 2 gives 20 / 20 = 1 and 8 gives 80 / 20 = 4. The cap at 99
    // holds larger sizes at step 4, so step 5 is not reached.
    const int etape = int(std::min<qint64>(megaoctets * 10, 99) / 20);
    if (megaoctets > 0 && etape > derniere)
        return {etape, true};
    return {derniere, false};
}

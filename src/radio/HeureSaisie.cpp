/*
 * Reads a time of day out of free text, asks for one in a dialog, writes one back as text and
 * finds the next instant at which a zone's clock shows it. demanderHeure puts each answer through
 * analyserHeure and asks again until a time is read or the dialog is left. analyserHeure and
 * prochaineOccurrence each test the range 0 to 23 and 0 to 59 themselves, whereas formaterHeure
 * expects numbers already in range. Nothing is kept between calls.
 */
#include "radio/HeureSaisie.h"

#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"

#include <QStringList>

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace {
// Plain ASCII digits within a signed 64-bit integer; anything else does not read.
std::optional<qint64> lireEntier(const QString& groupe) {
    qint64 valeur = 0;
    for (QChar c : groupe) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int chiffre = c.unicode() - '0';
        // Tested before the multiplication, because signed overflow is undefined: valeur * 10 +
        // chiffre fits exactly when valeur is at most (max - chiffre) / 10.
        if (valeur > (std::numeric_limits<qint64>::max() - chiffre) / 10)
            return std::nullopt;
        valeur = valeur * 10 + chiffre;
    }
    return valeur;
}
} // namespace

namespace HeureSaisie {

std::optional<HeureMinute> analyserHeure(const QString& texte) {
    QStringList groupes;
    QString groupe;
    const auto* unites = reinterpret_cast<const char16_t*>(texte.constData());
    const int32_t longueur = int32_t(texte.size());
    for (int32_t i = 0; i < longueur;) {
        const int32_t debut = i;
        UChar32 c;
        U16_NEXT(unites, i, longueur, c);
        // The numeric type is wider than 0 to 9: it also takes digits of other scripts and
        // fractions. They join a group here, and lireEntier then refuses that group, so such a
        // character is not skipped as if it were a separator.
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) {
            groupe.append(texte.mid(debut, i - debut));
        } else if (!groupe.isEmpty()) {
            groupes.append(groupe);
            groupe.clear();
        }
    }
    // A group is closed by the separator after it; one that ends the text has none and is closed
    // here.
    if (!groupe.isEmpty())
        groupes.append(groupe);
    if (groupes.isEmpty())
        return std::nullopt;

    qint64 heure = 0;
    qint64 minute = 0;
    if (groupes.size() == 1) {
        const auto valeur = lireEntier(groupes[0]);
        if (!valeur)
            return std::nullopt;
        // Without a separator, three digits or more hold both parts and the last two are the
        // minutes: "730" gives 730 / 100 = 7 and 730 % 100 = 30. One or two digits are an hour
        // alone.
        if (groupes[0].size() > 2) {
            heure = *valeur / 100;
            minute = *valeur % 100;
        } else {
            heure = *valeur;
        }
    } else {
        const auto h = lireEntier(groupes[0]);
        if (!h)
            return std::nullopt;
        heure = *h;
        // A second group that does not read counts as minute 0, while a first group that does not
        // read refuses the text. Later groups are ignored.
        minute = lireEntier(groupes[1]).value_or(0);
    }
    // Holds for both ways of reading: "990" splits into 9 and 90 and is refused for its minutes.
    if (heure < 0 || heure > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return HeureMinute{int(heure), int(minute)};
}

std::optional<HeureMinute> demanderHeure(const QString& titre, const QString& consigne) {
    for (;;) {
        const ResultatPage reponse = Dialogues::courant().alerteAvecChamp(
            titre, consigne, ChampPage{titre, QString(), false}, false, {traduire("Valider"), traduire("Annuler")}, 1);
        // Choice 0 is the place of "Valider" in the list of buttons; with another choice the field
        // is not read.
        if (reponse.choix != 0)
            return std::nullopt;
        if (auto heure = analyserHeure(reponse.valeurs.value(0)))
            return heure;
        // An empty field comes here too, since it holds no group of digits.
        annoncer(traduire("Heure non comprise. Tapez par exemple 7 h 30, ou 22 h."));
    }
}

QString formaterHeure(int heure, int minute) {
    if (langueCourante() == Langue::francais) {
        // On the hour the minutes are left out; otherwise they take two digits, so 7 and 5 give 7
        // h 05.
        if (minute == 0)
            return QStringLiteral("%1\u00a0h").arg(heure);
        return QStringLiteral("%1\u00a0h\u00a0%2").arg(heure).arg(minute, 2, 10, QLatin1Char('0'));
    }
    UErrorCode statut = U_ZERO_ERROR;
    const icu::Locale locale(localeCourante().name().toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generateur(
        icu::DateTimePatternGenerator::createInstance(locale, statut));
    if (U_FAILURE(statut))
        return QStringLiteral("%1:%2").arg(heure, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    // "Hm" names only the wanted fields, hour from 0 to 23 and minute; the generator gives them
    // the order and separators of the locale.
    const icu::UnicodeString motif = generateur->getBestPattern(icu::UnicodeString(u"Hm"), statut);
    icu::SimpleDateFormat format(motif, locale, statut);
    // The time alone, in a zone without clock changes.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    // Milliseconds since the start of 1970, read in UTC: 7:30 is (25200 + 1800) * 1000 = 27000000,
    // which the formatter shows as 7:30 of that first day.
    const UDate instant = (double(heure) * 3600 + double(minute) * 60) * 1000;
    icu::UnicodeString resultat;
    format.format(instant, resultat);
    // The pattern search and the formatter's constructor both report through statut, so this one
    // test covers the two.
    if (U_FAILURE(statut))
        return QStringLiteral("%1:%2").arg(heure, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
    return QString(reinterpret_cast<const QChar*>(resultat.getBuffer()), resultat.length());
}

std::optional<QDateTime> prochaineOccurrence(const QDateTime& apres, int heure, int minute, const QTimeZone& fuseau) {
    if (heure < 0 || heure > 23 || minute < 0 || minute > 59 || !apres.isValid() || !fuseau.isValid())
        return std::nullopt;
    // The day is taken in the target zone, where it can differ from the day `apres` shows in its
    // own.
    const QDate depart = apres.toTimeZone(fuseau).date();
    // Day 0 serves when the time is still ahead and day 1 when it has passed; the further days are
    // there for a day that yields no later instant.
    for (int jour = 0; jour < 4; ++jour) {
        // The wall-clock time read as if it were UTC, then shifted by the offsets in force
        // around that day: the one that gives back the same offset is the instant.
        const qint64 mur = QDateTime(depart.addDays(jour), QTime(heure, minute), QTimeZone::utc()).toSecsSinceEpoch();
        std::optional<qint64> instant;
        // Example for Paris at 2:30. In autumn the offsets are 7200 the day before and 3600 the
        // day after; 0:30 and 1:30 UTC both give their offset back, and the earlier wins. In
        // spring, 3600 leads to 1:30 UTC, where 7200 is in force, and 7200 leads to 0:30 UTC,
        // where 3600 is, so neither holds.
        for (qint64 reference : {mur - 86400, mur + 86400}) {
            const int decalage = fuseau.offsetFromUtc(QDateTime::fromSecsSinceEpoch(reference, QTimeZone::utc()));
            const qint64 candidat = mur - decalage;
            if (fuseau.offsetFromUtc(QDateTime::fromSecsSinceEpoch(candidat, QTimeZone::utc())) == decalage &&
                (!instant || candidat < *instant))
                instant = candidat; // the first of two occurrences
        }
        if (!instant) {
            // Skipped by a clock change: the first instant after the gap.
            const QTimeZone::OffsetData passage =
                fuseau.nextTransition(QDateTime::fromSecsSinceEpoch(mur - 86400, QTimeZone::utc()));
            if (!passage.atUtc.isValid())
                continue;
            instant = passage.atUtc.toSecsSinceEpoch();
        }
        const QDateTime resultat = QDateTime::fromSecsSinceEpoch(*instant, fuseau);
        // Strictly later: when `apres` is exactly the wanted time, the search goes on to the next
        // day.
        if (resultat > apres)
            return resultat;
    }
    return std::nullopt;
}

} // namespace HeureSaisie

/*
 * Works out which day a typed text means, as an offset from a reference date. The text is folded
 * with `plierTexte` and cut into words, then tried in turn as a relative expression, a weekday and
 * a day of the month. The first reading that matches decides. The word tables hold folded
 * spellings, so new entries must be lower case and without accents.
 */
#include "tv/SaisieJour.h"

#include "tv/ModeleTV.h"

#include <QHash>
#include <QStringList>

namespace SaisieJour {

namespace {
// Weekday prefixes in the five languages; 1 = Sunday … 7 = Saturday.
const QHash<QString, int>& prefixesJours() {
    // The keys are exactly three letters long because the lookup uses the first three letters of a
    // word. One entry can serve several languages: "mar" covers "mardi", "martes" and "martedì".
    static const QHash<QString, int> table = {
        {"dim", 1}, {"lun", 2}, {"mar", 3}, {"mer", 4}, {"jeu", 5}, {"ven", 6}, {"sam", 7}, {"sun", 1}, {"mon", 2},
        {"tue", 3}, {"wed", 4}, {"thu", 5}, {"fri", 6}, {"sat", 7}, {"dom", 1}, {"mie", 4}, {"jue", 5}, {"vie", 6},
        {"sab", 7}, {"son", 1}, {"die", 3}, {"mit", 4}, {"don", 5}, {"fre", 6}, {"gio", 5},
    };
    return table;
}

struct MotsRelatifs {
    int decalage;
    std::initializer_list<const char*> mots;
};

// These entries are compared with the start of all the words joined together, so they contain no
// spaces: "ce soir" is "cesoir", and "aujourd" is enough for "aujourd'hui".
const MotsRelatifs kMotsRelatifs[] = {
    {2, {"apresdemain", "apredemain", "dayaftertomorrow", "pasadomanana", "ubermorgen", "dopodomani"}},
    {1, {"demain", "tomorrow", "manana", "morgen", "domani"}},
    {0, {"aujourd", "cesoir", "today", "tonight", "hoy", "estanoche", "heute", "oggi", "stasera"}},
};

std::optional<int> nombre(const QString& mot) {
    qsizetype i = 0;
    bool negatif = false;
    if (!mot.isEmpty() && (mot[0] == u'+' || mot[0] == u'-')) {
        negatif = mot[0] == u'-';
        i = 1;
    }
    // Nine digits at most: 999,999,999 fits in an `int`, so the sum below cannot overflow.
    if (i == mot.size() || mot.size() - i > 9)
        return std::nullopt;
    int valeur = 0;
    for (; i < mot.size(); ++i) {
        const char16_t c = mot[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valeur = valeur * 10 + (c - u'0');
    }
    return negatif ? -valeur : valeur;
}
} // namespace

std::optional<int> decalageJour(const QString& texte, const QDateTime& reference, const QCalendar& calendrier) {
    const QString plie = plierTexte(texte);
    QString blanchi;
    blanchi.reserve(plie.size());
    for (qsizetype i = 0; i < plie.size();) {
        const bool paire = plie[i].isHighSurrogate() && i + 1 < plie.size() && plie[i + 1].isLowSurrogate();
        const char32_t point = paire ? QChar::surrogateToUcs4(plie[i], plie[i + 1]) : plie[i].unicode();
        if (estLettreOuChiffre(point))
            blanchi.append(plie.mid(i, paire ? 2 : 1));
        else
            blanchi.append(QLatin1Char(' '));
        i += paire ? 2 : 1;
    }
    const QStringList mots = blanchi.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (mots.isEmpty())
        return std::nullopt;
    const QString joint = mots.join(QString());

    // Relative words must be tried before weekdays: "domani" starts with "dom" and would otherwise
    // be taken for Sunday.
    for (const MotsRelatifs& groupe : kMotsRelatifs)
        for (const char* mot : groupe.mots)
            if (joint.startsWith(QLatin1String(mot)))
                return groupe.decalage;
    if (joint == QLatin1String("soir"))
        return 0;

    // Qt numbers weekdays 1 = Monday … 7 = Sunday.
    const int aujourdhui = reference.date().dayOfWeek(calendrier) % 7 + 1;
    for (const QString& mot : mots) {
        const auto trouve = prefixesJours().constFind(mot.left(3));
        // On a Wednesday (4), "lundi" (2) gives (2 - 4 + 7) % 7 = 5. The current weekday gives 0,
        // never 7.
        if (trouve != prefixesJours().constEnd())
            return (*trouve - aujourdhui + 7) % 7;
    }

    // Only the first number from 1 to 31 is considered. From the 12th, "le 15" gives 3, while "le
    // 25" is beyond seven days and gives none.
    for (const QString& mot : mots) {
        const auto n = nombre(mot);
        if (!n || *n < 1 || *n > 31)
            continue;
        for (int decalage = 0; decalage <= 7; ++decalage) {
            // Adding days to a real date carries over month ends: from 31 January, "2" gives 2.
            const QDate jour = reference.date().addDays(decalage);
            if (jour.isValid() && jour.day(calendrier) == *n)
                return decalage;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace SaisieJour

/*
 * Rounds to whole seconds before splitting into units, so 59.6 gives "1 minute" and not "60
 * secondes".
 */
#include "radio/DureeParlee.h"

#include "app/Traduction.h"

#include <QStringList>

#include <cmath>

QString dureeParlee(double secondes) {
    const double arrondi = std::round(secondes);
    // NaN, infinities and negative values become 0; the cap keeps the cast within qint64.
    const qint64 n = std::isfinite(arrondi) && arrondi > 0 ? qint64(std::min(arrondi, 9.0e15)) : 0;
    QStringList parties;
    if (n >= 7200)
        parties.append(traduire("%@ heures", {QString::number(n / 3600)}));
    else if (n >= 3600)
        parties.append(traduire("1 heure"));
    const qint64 reste = n % 3600;
    if (reste >= 120)
        parties.append(traduire("%@ minutes", {QString::number(reste / 60)}));
    else if (reste >= 60)
        parties.append(traduire("1 minute"));
    // From one hour up, seconds are dropped: 3605 gives "1 heure".
    if (n < 3600) {
        const qint64 s = n % 60;
        // Zero is spoken only when nothing else was: 120 gives "2 minutes".
        if (s == 1 || (s == 0 && parties.isEmpty()))
            parties.append(traduire("%@ seconde", {QString::number(s)}));
        else if (s >= 2)
            parties.append(traduire("%@ secondes", {QString::number(s)}));
    }
    return parties.join(QLatin1Char(' '));
}

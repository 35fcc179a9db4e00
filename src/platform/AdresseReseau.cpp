/*
 * Tests validity and host before scheme; plain http needs a literal loopback IP, because
 * QHostAddress resolves no names, so localhost is refused.
 */
#include "platform/AdresseReseau.h"

#include <QHostAddress>

bool adresseReseauAcceptable(const QUrl& adresse) {
    if (!adresse.isValid() || adresse.host().isEmpty())
        return false;
    const QString schema = adresse.scheme().toLower();
    if (schema == QLatin1String("https"))
        return true;
    return schema == QLatin1String("http") && QHostAddress(adresse.host()).isLoopback();
}

#include "platform/RequeteReseau.h"

#include "platform/AdresseReseau.h"

#include <QNetworkReply>
#include <QPointer>

namespace RequeteReseau {

QNetworkRequest preparer(const QUrl& adresse, int delaiTransfertMs, int redirectionsMax) {
    QNetworkRequest demande(adresse);
    demande.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    demande.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    demande.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    demande.setMaximumRedirectsAllowed(redirectionsMax);
    demande.setTransferTimeout(delaiTransfertMs);
    return demande;
}

void surveillerRedirections(QNetworkReply* reponse) {
    QObject::connect(reponse, &QNetworkReply::redirected, reponse, [reponse](const QUrl& cible) {
        const QUrl depuis = reponse->url();
        const bool versHttp = cible.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
        const bool depuisHttps = depuis.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (adresseReseauAcceptable(cible) && !(depuisHttps && versHttp))
            emit reponse->redirectAllowed();
        else
            reponse->abort();
    });
}

} // namespace RequeteReseau

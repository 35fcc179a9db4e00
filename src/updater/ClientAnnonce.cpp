/*
 * Fetches one text over the network and hands it to a callback. telecharger() checks the address,
 * then lets a RequeteReseau gather the body in memory under limits of size, silence and total
 * time. Each request is a child of the client, which is how the destructor finds those still
 * running.
 */
#include "updater/ClientAnnonce.h"

#include "platform/AdresseReseau.h"
#include "platform/Horloge.h"
#include "platform/RequeteReseau.h"

#include <QNetworkAccessManager>
#include <QStringDecoder>
#include <QUrlQuery>

#include <memory>

ClientAnnonce::ClientAnnonce(QObject* parent) : QObject(parent), m_reseau(new QNetworkAccessManager(this)) {}

ClientAnnonce::~ClientAnnonce() {
    // Requests first, while their manager stands: they end without calling back.
    qDeleteAll(findChildren<RequeteReseau*>(Qt::FindDirectChildrenOnly));
}

void ClientAnnonce::telecharger(const QString& texteAdresse, int delaiTransfertMs, int delaiMaxMs,
                                std::function<void(std::optional<QString>)> fin) {
    QUrl adresse(texteAdresse, QUrl::StrictMode);
    if (!adresseReseauAcceptable(adresse)) {
        fin(std::nullopt);
        return;
    }
    // The time as the only query: no cache on the way answers for the server.
    QUrlQuery requete;
    requete.addQueryItem(QStringLiteral("t"), QString::number(Horloge::courante().maintenant().toSecsSinceEpoch()));
    // Replaces whatever query the address already carried.
    adresse.setQuery(requete);

    RequeteReseau::Limites limites;
    limites.tailleMax = kTailleMax;
    limites.inactiviteMs = delaiTransfertMs;
    limites.dureeMaxMs = delaiMaxMs;
    auto* transfert = new RequeteReseau(*m_reseau, RequeteReseau::preparer(adresse, delaiTransfertMs), limites, this);
    transfert->demarrerEnMemoire([transfert, fin](const RequeteReseau::Issue& issue, const QByteArray& corps) {
        // We are inside the request's own callback, so it can only be deleted later, from the
        // event loop.
        transfert->deleteLater();
        if (!issue.reussie() || corps.isEmpty()) {
            fin(std::nullopt);
            return;
        }
        // Stateless, a sequence cut off at the end counts as an error instead of waiting for more
        // bytes. The conversion happens on assignment to `texte`, so hasError() must come after
        // it.
        QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texte = decodeur.decode(corps);
        if (decodeur.hasError()) {
            fin(std::nullopt);
            return;
        }
        fin(texte);
    });
}

#include "updater/ClientAnnonce.h"

#include "platform/AdresseReseau.h"
#include "platform/Horloge.h"
#include "platform/RequeteReseau.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

ClientAnnonce::ClientAnnonce(QObject* parent) : QObject(parent), m_reseau(new QNetworkAccessManager(this)) {}

ClientAnnonce::~ClientAnnonce() {
    const auto reponses = m_reseau->findChildren<QNetworkReply*>();
    for (QNetworkReply* reponse : reponses) {
        reponse->disconnect(this);
        reponse->abort();
    }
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
    adresse.setQuery(requete);

    QNetworkReply* reponse = m_reseau->get(RequeteReseau::preparer(adresse, delaiTransfertMs));
    RequeteReseau::surveillerRedirections(reponse);

    struct Etat {
        QByteArray corps;
        bool rejete = false;
        std::function<void(std::optional<QString>)> fin;
    };
    auto etat = std::make_shared<Etat>();
    etat->fin = std::move(fin);

    auto* limite = new QTimer(reponse);
    limite->setSingleShot(true);
    connect(limite, &QTimer::timeout, reponse, [reponse, etat] {
        etat->rejete = true;
        reponse->abort();
    });
    limite->start(delaiMaxMs);

    connect(reponse, &QNetworkReply::readyRead, this, [reponse, etat] {
        if (etat->rejete)
            return;
        etat->corps += reponse->read(kTailleMax + 1 - etat->corps.size());
        if (etat->corps.size() > kTailleMax) {
            etat->rejete = true;
            reponse->abort();
        }
    });
    connect(reponse, &QNetworkReply::finished, this, [reponse, etat] {
        reponse->deleteLater();
        if (!etat->rejete && reponse->isOpen() && etat->corps.size() <= kTailleMax)
            etat->corps += reponse->read(kTailleMax + 1 - etat->corps.size());
        const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (etat->rejete || etat->corps.size() > kTailleMax || reponse->error() != QNetworkReply::NoError ||
            statut != 200 || etat->corps.isEmpty()) {
            etat->fin(std::nullopt);
            return;
        }
        QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texte = decodeur.decode(etat->corps);
        if (decodeur.hasError()) {
            etat->fin(std::nullopt);
            return;
        }
        etat->fin(texte);
    });
}

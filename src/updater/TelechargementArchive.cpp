#include "updater/TelechargementArchive.h"

#include "platform/EmpreinteSha256.h"
#include "platform/RequeteReseau.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <openssl/crypto.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

namespace {
constexpr qint64 kMorceau = 256 * 1024;

bool ecrireTout(int descripteur, const char* donnees, qint64 taille) {
    while (taille > 0) {
        const ssize_t ecrit = ::write(descripteur, donnees, size_t(taille));
        if (ecrit < 0 && errno == EINTR)
            continue;
        if (ecrit <= 0)
            return false;
        donnees += ecrit;
        taille -= ecrit;
    }
    return true;
}
} // namespace

TelechargementArchive::TelechargementArchive(QObject* parent)
    : QObject(parent), m_reseau(new QNetworkAccessManager(this)) {}

TelechargementArchive::~TelechargementArchive() {
    const auto reponses = m_reseau->findChildren<QNetworkReply*>();
    for (QNetworkReply* reponse : reponses) {
        reponse->disconnect(this);
        reponse->abort();
    }
}

void TelechargementArchive::demarrer(const QUrl& adresse, const QString& fichier, qint64 taille, const QString& sha256,
                                     int delaiInactiviteMs, std::function<void(Resultat)> fin) {
    const QByteArray attendue = QByteArray::fromHex(sha256.toLatin1());
    const int descripteur =
        ::open(QFile::encodeName(fichier).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descripteur < 0) {
        fin(Resultat::NonRange);
        return;
    }

    struct Etat {
        int descripteur = -1;
        qint64 recus = 0;
        EmpreinteSha256 empreinte;
        std::optional<Resultat> arret; // why the download was stopped before its end
        std::function<void(Resultat)> fin;
        QByteArray tampon;
        ~Etat() {
            if (descripteur >= 0)
                ::close(descripteur);
        }
    };
    auto etat = std::make_shared<Etat>();
    etat->descripteur = descripteur;
    etat->fin = std::move(fin);
    etat->tampon.resize(kMorceau);

    QNetworkReply* reponse = m_reseau->get(RequeteReseau::preparer(adresse, delaiInactiviteMs));
    RequeteReseau::surveillerRedirections(reponse);
    const auto arreter = [reponse, etat](Resultat raison) {
        if (!etat->arret)
            etat->arret = raison;
        reponse->abort();
    };

    connect(reponse, &QNetworkReply::metaDataChanged, this, [reponse, taille, arreter] {
        const QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
        if (longueur.isValid() && longueur.toLongLong() > taille)
            arreter(Resultat::NonAuthentique);
    });
    // Written and hashed as it comes, so the archive is never whole in memory.
    const auto lire = [reponse, etat, taille, arreter] {
        while (!etat->arret && reponse->isOpen()) {
            const qint64 lus = reponse->read(etat->tampon.data(), kMorceau);
            if (lus <= 0)
                return;
            etat->recus += lus;
            if (etat->recus > taille) {
                arreter(Resultat::NonAuthentique);
                return;
            }
            etat->empreinte.ajouter(etat->tampon.constData(), lus);
            if (!ecrireTout(etat->descripteur, etat->tampon.constData(), lus)) {
                arreter(Resultat::NonRange);
                return;
            }
        }
    };
    connect(reponse, &QNetworkReply::readyRead, this, lire);
    connect(reponse, &QNetworkReply::finished, this, [reponse, etat, taille, attendue, lire] {
        reponse->deleteLater();
        lire();
        Resultat resultat = Resultat::Authentique;
        const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (etat->arret) {
            resultat = *etat->arret;
        } else if (reponse->error() != QNetworkReply::NoError || statut != 200) {
            resultat = Resultat::Echec;
        } else if (::fsync(etat->descripteur) != 0 || ::close(std::exchange(etat->descripteur, -1)) != 0) {
            resultat = Resultat::NonRange;
        } else {
            // Size and digest are both always compared; the digest in constant time.
            const QByteArray obtenue = etat->empreinte.resultat();
            const bool memeEmpreinte = obtenue.size() == attendue.size() && attendue.size() == 32 &&
                                       CRYPTO_memcmp(obtenue.constData(), attendue.constData(), 32) == 0;
            if (etat->recus != taille || !memeEmpreinte)
                resultat = Resultat::NonAuthentique;
        }
        etat->fin(resultat);
    });
}

#include "updater/TelechargementArchive.h"

#include "platform/EmpreinteSha256.h"
#include "platform/OctetsSecrets.h"
#include "platform/RequeteReseau.h"

#include <QFile>
#include <QNetworkAccessManager>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

namespace {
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
    // Requests first, while their manager stands: they end without calling back.
    qDeleteAll(findChildren<RequeteReseau*>(Qt::FindDirectChildrenOnly));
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
        std::function<void(Resultat)> fin;
        ~Etat() {
            if (descripteur >= 0)
                ::close(descripteur);
        }
    };
    auto etat = std::make_shared<Etat>();
    etat->descripteur = descripteur;
    etat->fin = std::move(fin);

    RequeteReseau::Limites limites;
    limites.tailleMax = taille;
    limites.inactiviteMs = delaiInactiviteMs;
    auto* requete = new RequeteReseau(*m_reseau, RequeteReseau::preparer(adresse, delaiInactiviteMs), limites, this);
    // Written and hashed as it comes, so the archive is never whole in memory.
    requete->demarrer(
        [etat](const char* octets, qint64 lus) {
            etat->recus += lus;
            etat->empreinte.ajouter(octets, lus);
            return ecrireTout(etat->descripteur, octets, lus);
        },
        [requete, etat, taille, attendue](const RequeteReseau::Issue& issue) {
            requete->deleteLater();
            Resultat resultat = Resultat::Authentique;
            if (issue.echec == RequeteReseau::Echec::TropGrande) {
                resultat = Resultat::NonAuthentique;
            } else if (issue.echec == RequeteReseau::Echec::Reception) {
                resultat = Resultat::NonRange;
            } else if (issue.echec == RequeteReseau::Echec::Delai) {
                resultat = Resultat::Delai;
            } else if (!issue.reussie()) {
                resultat = Resultat::Echec;
            } else if (::fsync(etat->descripteur) != 0 || ::close(std::exchange(etat->descripteur, -1)) != 0) {
                resultat = Resultat::NonRange;
            } else {
                // Size and digest are both always compared; the digest in constant time.
                const QByteArray obtenue = etat->empreinte.resultat();
                const bool memeEmpreinte = obtenue.size() == attendue.size() && attendue.size() == 32 &&
                                           memesOctets(obtenue.constData(), attendue.constData(), 32);
                if (etat->recus != taille || !memeEmpreinte)
                    resultat = Resultat::NonAuthentique;
            }
            etat->fin(resultat);
        });
}

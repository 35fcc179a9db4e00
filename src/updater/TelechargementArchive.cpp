/*
 * Streams one archive to disk while counting and hashing its bytes, then gives the caller a single
 * verdict. demarrer hangs two callbacks on the download: one per block, feeding the counter and
 * the hash, and one at the end, comparing both with the expected values before the file is
 * accepted. The callbacks share ownership of that counter and hash, which therefore outlive the
 * call to demarrer.
 */
#include "updater/TelechargementArchive.h"

#include "platform/EmpreinteSha256.h"
#include "platform/OctetsSecrets.h"
#include "platform/RequeteReseau.h"
#include "platform/TelechargementFichier.h"

#include <QNetworkAccessManager>

#include <memory>

TelechargementArchive::TelechargementArchive(QObject* parent)
    : QObject(parent), m_reseau(new QNetworkAccessManager(this)) {}

TelechargementArchive::~TelechargementArchive() {
    // The download first, while its manager stands: it ends without calling back, and removes
    // what it wrote.
    qDeleteAll(findChildren<TelechargementFichier*>(Qt::FindDirectChildrenOnly));
}

void TelechargementArchive::demarrer(const QUrl& adresse, const QString& fichier, qint64 taille, const QString& sha256,
                                     int delaiInactiviteMs, std::function<void(Resultat)> fin) {
    // A full digest is 64 digits, giving 32 bytes; a text of 62 gives 31 and is refused by the
    // length test at the end.
    const QByteArray attendue = QByteArray::fromHex(sha256.toLatin1());
    m_erreurEcriture = 0;
    RequeteReseau::Limites limites;
    limites.tailleMax = taille;
    limites.inactiviteMs = delaiInactiviteMs;
    auto* telechargement = new TelechargementFichier(*m_reseau, RequeteReseau::preparer(adresse, delaiInactiviteMs),
                                                     limites, fichier, this);
    // Hashed as it comes, written by the download's own thread: never whole in memory.
    auto empreinte = std::make_shared<EmpreinteSha256>();
    auto recus = std::make_shared<qint64>(0);
    telechargement->surBloc = [empreinte, recus](const QByteArray& bloc) {
        *recus += bloc.size();
        empreinte->ajouter(bloc.constData(), bloc.size());
        return true;
    };
    telechargement->demarrer([this, telechargement, empreinte, recus, taille, attendue,
                              fin = std::move(fin)](const RequeteReseau::Issue& issue) {
        // Deferred, since this runs from the download's own callback and the object is still used
        // below.
        telechargement->deleteLater();
        Resultat resultat = Resultat::Authentique;
        if (issue.echec == RequeteReseau::Echec::TropGrande) {
            resultat = Resultat::NonAuthentique;
        } else if (issue.echec == RequeteReseau::Echec::Reception) {
            resultat = Resultat::NonRange;
        } else if (issue.echec == RequeteReseau::Echec::Delai) {
            resultat = Resultat::Delai;
        } else if (!issue.reussie()) {
            resultat = Resultat::Echec;
        } else {
            // Size and digest are both always compared; the digest in constant time.
            const QByteArray obtenue = empreinte->resultat();
            // Lengths come first because memesOctets is told to read 32 bytes from each side.
            const bool memeEmpreinte = obtenue.size() == attendue.size() && attendue.size() == 32 &&
                                       memesOctets(obtenue.constData(), attendue.constData(), 32);
            // accepter is reached only when count and digest both match; 900 bytes received of
            // 1000 end as NonAuthentique.
            if (*recus != taille || !memeEmpreinte)
                resultat = Resultat::NonAuthentique;
            else if (!telechargement->accepter())
                resultat = Resultat::NonRange;
        }
        // Anything not put in place went with the download.
        m_erreurEcriture = telechargement->erreurEcriture();
        if (resultat != Resultat::Authentique)
            telechargement->abandonner();
        // Called last, so erreurEcriture already holds this run's value when the caller reads it.
        fin(resultat);
    });
}

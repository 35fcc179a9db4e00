#include "tv/ArchiveTV.h"

#include "app/Traduction.h"
#include "platform/AdresseReseau.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "tv/Gunzip.h"
#include "tv/NumerosOperateurs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSettings>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr qsizetype kTailleTampon = 65536;

QString fichierDansTV(const QString& nom) {
    return ArchiveTV::dossierTV() + QLatin1Char('/') + nom;
}

} // namespace

std::optional<QSet<QString>> ArchiveTV::lireListeChaines(const QByteArray& contenu) {
    const QJsonDocument document = QJsonDocument::fromJson(contenu);
    if (!document.isObject() || document.object().isEmpty())
        return std::nullopt;
    const QStringList cles = document.object().keys();
    return QSet<QString>(cles.begin(), cles.end());
}

namespace {

bool ecrireAtomique(const QString& chemin, const QByteArray& contenu) {
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    if (fichier.write(contenu) != contenu.size()) {
        fichier.cancelWriting();
        return false;
    }
    return fichier.commit();
}

// Follows a redirect only to an acceptable address, never from https down to http.
void verifierRedirections(QNetworkReply* reponse) {
    QObject::connect(reponse, &QNetworkReply::redirected, reponse, [reponse](const QUrl& cible) {
        const bool moinsSur =
            reponse->url().scheme() == QLatin1String("https") && cible.scheme() != QLatin1String("https");
        if (!moinsSur && adresseReseauAcceptable(cible))
            emit reponse->redirectAllowed();
        else
            reponse->abort();
    });
}

// A small body (channel list, line-up): complete, status 200, within its cap; else none.
void telechargerPetit(QNetworkReply* reponse, qint64 maximum, std::function<void(std::optional<QByteArray>)> fin) {
    auto corps = std::make_shared<QByteArray>();
    auto trop = std::make_shared<bool>(false);
    QObject::connect(reponse, &QNetworkReply::readyRead, reponse, [reponse, corps, trop, maximum] {
        corps->append(reponse->readAll());
        if (corps->size() > maximum) {
            *trop = true;
            reponse->abort();
        }
    });
    QObject::connect(reponse, &QNetworkReply::finished, reponse, [reponse, corps, trop, fin] {
        reponse->deleteLater();
        if (*trop || reponse->error() != QNetworkReply::NoError ||
            reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            fin(std::nullopt);
            return;
        }
        corps->append(reponse->readAll());
        const QVariant annonce = reponse->header(QNetworkRequest::ContentLengthHeader);
        if (annonce.isValid() && annonce.toLongLong() != corps->size()) {
            fin(std::nullopt);
            return;
        }
        fin(*corps);
    });
}
} // namespace

struct ArchiveTV::Telechargement {
    QPointer<QNetworkReply> reponse;
    ChoixTV choix = ChoixTV::tnt();
    Progression progression;
    FinProgramme fin;
    QFile fichier;
    QByteArray tampon;
    qint64 recus = 0;
    qint64 attendu = 0;
    qint64 annonce = -1;
    int dernier = -1;
    bool demarre = false;
    std::shared_ptr<std::atomic_bool> arret = std::make_shared<std::atomic_bool>(false);
    QTimer* limite = nullptr;
};

ArchiveTV::ArchiveTV(SourceTV source, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_reseau(new QNetworkAccessManager(this)) {}

ArchiveTV::~ArchiveTV() {
    annuler();
}

QString ArchiveTV::dossierTV() {
    return Dossiers::programme() + QStringLiteral("/tv");
}

QString ArchiveTV::fichierChaines(OperateurTV operateur) {
    return Dossiers::programme() + QStringLiteral("/tv-chaines-") + cleConfiguration(operateur) +
           QStringLiteral(".json");
}

std::optional<QString> ArchiveTV::programmeEnCache(const ChoixTV& choix) {
    QFile stamp(fichierDansTV(QStringLiteral("choix.txt")));
    if (!stamp.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (QString::fromUtf8(stamp.readAll()) != choix.valeur())
        return std::nullopt;
    const QString chemin = fichierDansTV(QStringLiteral("programme.xml"));
    const QFileInfo info(chemin);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modifie = info.lastModified();
    if (!modifie.isValid())
        return std::nullopt;
    const QDateTime maintenant = Horloge::courante().maintenant();
    if (modifie.toLocalTime().date() != maintenant.toLocalTime().date())
        return std::nullopt;
    const qint64 ecoule = modifie.secsTo(maintenant);
    if (ecoule >= 43200)
        return std::nullopt;
    return chemin;
}

std::optional<QSet<QString>> ArchiveTV::chainesEnCache(OperateurTV operateur) {
    QFile fichier(fichierChaines(operateur));
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    return lireListeChaines(fichier.readAll());
}

QNetworkReply* ArchiveTV::envoyer(const QUrl& adresse) {
    QNetworkRequest requete(adresse);
    // Set by us, so Qt neither asks for nor unpacks a compressed transfer.
    requete.setRawHeader("Accept-Encoding", "identity");
    requete.setTransferTimeout(kDelaiInactifMs);
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    requete.setMaximumRedirectsAllowed(5);
    QNetworkReply* reponse = m_reseau->get(requete);
    reponse->setParent(this);
    verifierRedirections(reponse);
    return reponse;
}

void ArchiveTV::chargerChainesOperateur(OperateurTV operateur, FinChaines fin) {
    const QUrl adresse(m_source.adresseConfiguration(operateur));
    auto repli = [operateur] { return chainesEnCache(operateur); };
    if (!adresse.isValid() || !adresseReseauAcceptable(adresse)) {
        chargerNumeros(operateur, [fin, repli] { fin(repli()); });
        return;
    }
    QPointer<ArchiveTV> garde(this);
    telechargerPetit(envoyer(adresse), kChainesMax, [garde, operateur, fin, repli](std::optional<QByteArray> corps) {
        std::optional<QSet<QString>> chaines = corps ? lireListeChaines(*corps) : std::nullopt;
        if (chaines) {
            Dossiers::creerPrive(Dossiers::programme());
            ecrireAtomique(fichierChaines(operateur), *corps);
        } else {
            chaines = repli();
        }
        if (!garde) {
            fin(chaines);
            return;
        }
        garde->chargerNumeros(operateur, [fin, chaines] { fin(chaines); });
    });
}

void ArchiveTV::chargerNumeros(OperateurTV operateur, std::function<void()> ensuite) {
    const QUrl adresse(m_source.adresseNumeros(operateur));
    if (adresse.isEmpty() || !adresse.isValid() || !adresseReseauAcceptable(adresse)) {
        ensuite();
        return;
    }
    telechargerPetit(envoyer(adresse), kNumerosMax, [operateur, ensuite](std::optional<QByteArray> corps) {
        // Used from the next launch: this run keeps the line-up it already read.
        if (corps && NumerosOperateurs::texteNumerosAcceptable(*corps))
            ecrireAtomique(NumerosOperateurs::fichierNumeros(operateur), *corps);
        ensuite();
    });
}

void ArchiveTV::viderDossier() {
    // Entries go without being followed: a link is removed, never what it points to.
    QDirIterator entrees(dossierTV(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entrees.hasNext()) {
        entrees.next();
        const QFileInfo info = entrees.fileInfo();
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

void ArchiveTV::telechargerProgramme(const QString& adresseTexte, const ChoixTV& choix, Progression progression,
                                     FinProgramme fin) {
    annuler();
    const QUrl adresse(adresseTexte);
    if (adresseTexte.isEmpty() || !adresse.isValid() || !adresseReseauAcceptable(adresse)) {
        fin(std::nullopt, ErreurVideo{traduire("Adresse du programme TV invalide.", {})});
        return;
    }
    // "tv" must be a real private folder: a link or a file in its place is replaced.
    const QString dossier = dossierTV();
    const QFileInfo info(dossier);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(dossier);
    if (!Dossiers::creerPrive(dossier)) {
        fin(std::nullopt, ErreurVideo{traduire("Le dossier %@ n’a pas pu être créé.", {dossier})});
        return;
    }
    viderDossier();

    m_enCours = std::make_unique<Telechargement>();
    Telechargement& t = *m_enCours;
    t.choix = choix;
    t.progression = std::move(progression);
    t.fin = std::move(fin);
    t.tampon.reserve(kTailleTampon * 2);
    t.reponse = envoyer(adresse);
    t.limite = new QTimer(this);
    t.limite->setSingleShot(true);
    connect(t.limite, &QTimer::timeout, this,
            [this] { echouer(ErreurVideo{traduire("Le téléchargement du programme TV a pris trop de temps.", {})}); });
    t.limite->start(kDureeProgrammeMaxMs);
    connect(t.reponse, &QNetworkReply::readyRead, this, [this] {
        if (m_enCours)
            lireOctets(*m_enCours);
    });
    connect(t.reponse, &QNetworkReply::finished, this, [this] {
        if (m_enCours)
            terminerFlux(*m_enCours);
    });
}

void ArchiveTV::lireOctets(Telechargement& t) {
    QNetworkReply* reponse = t.reponse;
    if (!t.demarre) {
        const QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (statut.isValid() && statut.toInt() != 200)
            return; // the end says which status it was
        t.demarre = true;
        const QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
        t.annonce = longueur.isValid() ? longueur.toLongLong() : -1;
        if (t.annonce > m_tailleMax) {
            echouer(ErreurVideo{traduire("Le programme TV reçu est trop volumineux.", {})});
            return;
        }
        t.attendu = t.annonce >= 1 ? t.annonce : Dossiers::reglages()->value(cleTaille(t.choix), 0).toLongLong();
        t.fichier.setFileName(fichierDansTV(QStringLiteral("programme.xml.gz")));
        if (!t.fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            echouer(ErreurVideo{t.fichier.errorString()});
            return;
        }
    }
    t.tampon.append(reponse->readAll());
    if (t.recus + t.tampon.size() > m_tailleMax) {
        echouer(ErreurVideo{traduire("Le programme TV reçu est trop volumineux.", {})});
        return;
    }
    qsizetype debut = 0;
    while (t.tampon.size() - debut >= kTailleTampon) {
        if (t.fichier.write(t.tampon.constData() + debut, kTailleTampon) != kTailleTampon) {
            echouer(ErreurVideo{t.fichier.errorString()});
            return;
        }
        debut += kTailleTampon;
        t.recus += kTailleTampon;
        int valeur;
        bool megaoctets = false;
        if (t.attendu >= 1) {
            const qint64 p = t.recus * 100 / t.attendu;
            valeur = p > 98 ? 99 : int(p);
        } else {
            valeur = int(t.recus / 1'000'000);
            megaoctets = true;
        }
        if (valeur != t.dernier) {
            t.dernier = valeur;
            QPointer<ArchiveTV> garde(this);
            if (t.progression)
                t.progression(megaoctets ? 0 : valeur, megaoctets, t.recus / 1'000'000);
            // The callback may have cancelled this download.
            if (!garde || m_enCours.get() != &t)
                return;
        }
    }
    t.tampon.remove(0, debut);
}

void ArchiveTV::terminerFlux(Telechargement& t) {
    QNetworkReply* reponse = t.reponse;
    const QVariant statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statut.isValid() && statut.toInt() != 200) {
        echouer(ErreurVideo{traduire("Le serveur a répondu avec le code %@.", {QString::number(statut.toInt())})});
        return;
    }
    if (reponse->error() != QNetworkReply::NoError) {
        echouer(ErreurVideo{reponse->errorString()});
        return;
    }
    lireOctets(t);
    if (!m_enCours || m_enCours.get() != &t || !t.fichier.isOpen())
        return;
    if (!t.tampon.isEmpty()) {
        if (t.fichier.write(t.tampon) != t.tampon.size()) {
            echouer(ErreurVideo{t.fichier.errorString()});
            return;
        }
    }
    const qint64 total = t.recus + t.tampon.size();
    t.tampon.clear();
    t.fichier.close();
    // A reply that ends before the length it announced is cut, never a whole programme.
    if (t.annonce >= 0 && total < t.annonce) {
        echouer(ErreurVideo{traduire("Le programme TV n’a été reçu qu’en partie.", {})});
        return;
    }
    Dossiers::reglages()->setValue(cleTaille(t.choix), total);
    if (t.progression) {
        QPointer<ArchiveTV> garde(this);
        t.progression(100, false, total / 1'000'000);
        if (!garde || m_enCours.get() != &t)
            return;
    }
    t.limite->stop();
    t.reponse->deleteLater();
    t.reponse = nullptr;

    const QString archive = fichierDansTV(QStringLiteral("programme.xml.gz"));
    const QString sortie = fichierDansTV(QStringLiteral("programme.xml"));
    const auto arret = t.arret;
    QPointer<ArchiveTV> garde(this);
    Telechargement* cle = &t;
    QtConcurrent::run([archive, sortie, arret] {
        return Gunzip::decompresserFichier(archive, sortie, arret.get());
    }).then(this, [this, garde, cle, archive, sortie](int code) {
        if (!garde || m_enCours.get() != cle)
            return;
        if (code != 0 || !QFileInfo::exists(sortie)) {
            echouer(ErreurVideo{traduire("Le fichier du programme TV n’a pas pu être décompressé.", {})});
            return;
        }
        QFile::remove(archive);
        // Written last: its presence says "programme.xml" is whole for this choice.
        ecrireAtomique(fichierDansTV(QStringLiteral("choix.txt")), m_enCours->choix.valeur().toUtf8());
        auto fini = std::move(m_enCours);
        fini->limite->deleteLater();
        fini->fin(sortie, ErreurVideo{});
    });
}

void ArchiveTV::echouer(const ErreurVideo& erreur) {
    if (!m_enCours)
        return;
    auto echoue = std::move(m_enCours);
    echoue->arret->store(true);
    if (echoue->fichier.isOpen())
        echoue->fichier.close();
    if (echoue->reponse) {
        echoue->reponse->disconnect(this);
        echoue->reponse->abort();
        echoue->reponse->deleteLater();
    }
    echoue->limite->deleteLater();
    echoue->fin(std::nullopt, erreur);
}

void ArchiveTV::annuler() {
    if (!m_enCours)
        return;
    auto annule = std::move(m_enCours);
    annule->arret->store(true);
    if (annule->fichier.isOpen())
        annule->fichier.close();
    if (annule->reponse) {
        annule->reponse->disconnect(this);
        annule->reponse->abort();
        annule->reponse->deleteLater();
    }
    if (annule->limite)
        annule->limite->deleteLater();
}

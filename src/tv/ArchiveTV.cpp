/*
 * Fetches the TV programme and the operators' channel lists and keeps them on disk for later
 * launches. A programme download clears the folder, streams the archive to a file while
 * recevoirOctets reports progress, then terminerFlux unpacks it on a pool thread and writes the
 * stamp that makes the cache valid. m_enCours owns the state of that download, and callbacks
 * compare its address to learn whether they were cancelled. Success and failure both empty
 * m_enCours before calling the end callback. Channel lists take a separate path through
 * telechargerPetit, which annuler does not touch.
 */
#include "tv/ArchiveTV.h"

#include "app/ErreurSysteme.h"
#include "app/PhraseReseau.h"
#include "app/Traduction.h"
#include "platform/AdresseReseau.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "platform/TelechargementFichier.h"
#include "tv/Gunzip.h"
#include "tv/LecteurXMLTV.h"
#include "tv/NumerosOperateurs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr qsizetype kTailleTampon = 65536;

QString fichierDansTV(const QString& nom) {
    return ArchiveTV::dossierTV() + QLatin1Char('/') + nom;
}

// The disk, not the connection, is at fault: the system's reason is said.
ErreurVideo erreurEcriture(int numero) {
    return ErreurVideo{traduire("Le programme TV n’a pas pu être enregistré. %@", {phraseErreurSysteme(numero)}), true};
}

} // namespace

// Only the member names matter; their values are ignored. Invalid JSON, another JSON type or an
// empty object gives none, which keeps a bad reply from replacing a good cached list.
std::optional<QSet<QString>> ArchiveTV::lireListeChaines(const QByteArray& contenu) {
    const QJsonDocument document = QJsonDocument::fromJson(contenu);
    if (!document.isObject() || document.object().isEmpty())
        return std::nullopt;
    const QStringList cles = document.object().keys();
    return QSet<QString>(cles.begin(), cles.end());
}

namespace {

// QSaveFile writes to a temporary file and renames it on commit, so a failure leaves the previous
// file as it was.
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

} // namespace

struct ArchiveTV::Telechargement {
    // Becomes null once the request is deleted, which can happen while the unpacking still runs.
    QPointer<TelechargementFichier> requete;
    ChoixTV choix = ChoixTV::tnt();
    Progression progression;
    FinProgramme fin;
    qint64 arrives = 0; // bytes of the body so far
    qint64 recus = 0;   // counted in whole buffers, as progress goes
    // 0 means the size is unknown, and progress is then told in megabytes.
    qint64 attendu = 0;
    // Starts at -1 so that a first value of 0 is still reported.
    int dernier = -1;
    bool archivePosee = false; // whole under its name, until unpacked
    // Shared with the pool task, which may outlive both this download and the ArchiveTV.
    std::shared_ptr<std::atomic_bool> arret = std::make_shared<std::atomic_bool>(false);
};

ArchiveTV::ArchiveTV(SourceTV source, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_reseau(new QNetworkAccessManager(this)) {}

ArchiveTV::~ArchiveTV() {
    annuler();
}

QString ArchiveTV::dossierTV() {
    return Dossiers::programme() + QStringLiteral("/tv");
}

// Kept beside "tv" and not inside it, so viderDossier leaves the lists in place.
QString ArchiveTV::fichierChaines(OperateurTV operateur) {
    return Dossiers::programme() + QStringLiteral("/tv-chaines-") + cleConfiguration(operateur) +
           QStringLiteral(".json");
}

std::optional<QString> ArchiveTV::programmeEnCache(const ChoixTV& choix) {
    QFile stamp(fichierDansTV(QStringLiteral("choix.txt")));
    if (!stamp.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The stamp must match the choice exactly; a file fetched for other channels is not reused.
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
    // Both tests are needed: fetched at 23:00, the file is refused after midnight though only an
    // hour old; fetched at 08:00, it is refused from 20:00 (43,200 seconds).
    if (modifie.toLocalTime().date() != maintenant.toLocalTime().date())
        return std::nullopt;
    const qint64 ecoule = modifie.secsTo(maintenant);
    if (ecoule >= 43200)
        return std::nullopt;
    return chemin;
}

// There is no age limit here: an old list still serves when a fresh one cannot be had.
std::optional<QSet<QString>> ArchiveTV::chainesEnCache(OperateurTV operateur) {
    QFile fichier(fichierChaines(operateur));
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    return lireListeChaines(fichier.readAll());
}

void ArchiveTV::telechargerPetit(const QUrl& adresse, qint64 maximum,
                                 std::function<void(std::optional<QByteArray>)> fin) {
    RequeteReseau::Limites limites;
    limites.tailleMax = maximum;
    limites.inactiviteMs = kDelaiInactifMs;
    auto* requete = new RequeteReseau(*m_reseau, RequeteReseau::preparer(adresse, kDelaiInactifMs), limites, this);
    requete->demarrerEnMemoire([requete, fin](const RequeteReseau::Issue& issue, const QByteArray& corps) {
        // Deletion is deferred because this callback is being run by the request itself.
        requete->deleteLater();
        fin(issue.reussie() ? std::optional<QByteArray>(corps) : std::nullopt);
    });
}

// Two requests in sequence: the channel list, then the line-up numbers. The end callback waits for
// the second but its result depends on the first alone.
void ArchiveTV::chargerChainesOperateur(OperateurTV operateur, FinChaines fin) {
    const QUrl adresse(m_source.adresseConfiguration(operateur));
    // Captures the operator and calls a static method, so it still works when the ArchiveTV is
    // gone.
    auto repli = [operateur] { return chainesEnCache(operateur); };
    if (!adresse.isValid() || !adresseReseauAcceptable(adresse)) {
        chargerNumeros(operateur, [fin, repli] { fin(repli()); });
        return;
    }
    QPointer<ArchiveTV> garde(this);
    telechargerPetit(adresse, kChainesMax, [garde, operateur, fin, repli](std::optional<QByteArray> corps) {
        std::optional<QSet<QString>> chaines = corps ? lireListeChaines(*corps) : std::nullopt;
        // The body is cached as received, and only once it has been read as a list; otherwise the
        // earlier cached list is the answer.
        if (chaines) {
            Dossiers::creerPrive(Dossiers::programme());
            ecrireAtomique(fichierChaines(operateur), *corps);
        } else {
            chaines = repli();
        }
        // With the object gone there is nothing left to send the second request, so the list is
        // delivered at once.
        if (!garde) {
            fin(chaines);
            return;
        }
        garde->chargerNumeros(operateur, [fin, chaines] { fin(chaines); });
    });
}

// The continuation runs on every path, with or without an address and whether or not the download
// succeeds, because the caller's end callback hangs on it.
void ArchiveTV::chargerNumeros(OperateurTV operateur, std::function<void()> ensuite) {
    const QUrl adresse(m_source.adresseNumeros(operateur));
    if (adresse.isEmpty() || !adresse.isValid() || !adresseReseauAcceptable(adresse)) {
        ensuite();
        return;
    }
    telechargerPetit(adresse, kNumerosMax, [operateur, ensuite](std::optional<QByteArray> corps) {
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
        // isDir follows links, so without the isSymLink test a link to a folder would have the
        // folder's contents deleted.
        if (info.isDir() && !info.isSymLink())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

void ArchiveTV::telechargerProgramme(const QString& adresseTexte, const ChoixTV& choix, Progression progression,
                                     FinProgramme fin) {
    // Comes before the checks and the clearing: even an invalid address ends the earlier download,
    // and its request is abandoned before the folder is emptied.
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
    // From here the previous programme and its stamp are gone, so a download that fails leaves no
    // cached programme to fall back on.
    viderDossier();

    // Must exist before the request starts, since the callbacks below reach the download through
    // m_enCours.
    m_enCours = std::make_unique<Telechargement>();
    Telechargement& t = *m_enCours;
    t.choix = choix;
    t.progression = std::move(progression);
    t.fin = std::move(fin);
    RequeteReseau::Limites limites;
    limites.tailleMax = m_tailleMax;
    limites.inactiviteMs = kDelaiInactifMs;
    limites.dureeMaxMs = m_dureeMaxMs;
    // Written beside "programme.xml.gz" and named so only once whole: a failed download leaves
    // nothing of itself.
    t.requete = new TelechargementFichier(*m_reseau, RequeteReseau::preparer(adresse, kDelaiInactifMs), limites,
                                          fichierDansTV(QStringLiteral("programme.xml.gz")), this);
    t.requete->surDebut = [this](qint64 annonce) {
        Telechargement& t = *m_enCours;
        // When no size is announced, the total saved by terminerFlux for the same choice stands in
        // as an estimate; 0 if there is none.
        t.attendu = annonce >= 1 ? annonce : Dossiers::reglages()->value(cleTaille(t.choix), 0).toLongLong();
        return true;
    };
    t.requete->surBloc = [this](const QByteArray& bloc) { return recevoirOctets(bloc.size()); };
    t.requete->demarrer([this](const RequeteReseau::Issue& issue) {
        if (m_enCours)
            terminerFlux(*m_enCours, issue);
    });
}

bool ArchiveTV::recevoirOctets(qint64 taille) {
    if (!m_enCours)
        return false;
    Telechargement& t = *m_enCours;
    t.arrives += taille;
    // Progress counts whole buffers of 65,536 bytes, one report at most per buffer.
    while (t.arrives - t.recus >= kTailleTampon) {
        // A block of 150,000 bytes makes two rounds: recus reaches 131,072 and 18,928 bytes wait
        // for the next block.
        t.recus += kTailleTampon;
        int valeur;
        bool megaoctets = false;
        if (t.attendu >= 1) {
            const qint64 p = t.recus * 100 / t.attendu;
            // Held at 99, even when the estimate was too small and the sum passes 100;
            // terminerFlux reports 100 once the file is accepted. With 1,000,000 expected, ten
            // buffers (655,360 bytes) give 65.
            valeur = p > 98 ? 99 : int(p);
        } else {
            valeur = int(t.recus / 1'000'000);
            megaoctets = true;
        }
        if (valeur == t.dernier)
            continue;
        t.dernier = valeur;
        QPointer<ArchiveTV> garde(this);
        // A copy: the callback may cancel this download, and the download's own copy with it.
        if (const Progression progression = t.progression)
            progression(megaoctets ? 0 : valeur, megaoctets, t.recus / 1'000'000);
        // The callback may have cancelled this download.
        if (!garde || m_enCours.get() != &t)
            return false;
    }
    return true;
}

void ArchiveTV::terminerFlux(Telechargement& t, const RequeteReseau::Issue& issue) {
    // Nothing of a failed download is left: the file piece removed it.
    if (!issue.reussie()) {
        // Read before echouer, which destroys the download and makes t unusable; hence the return
        // after each call to it.
        const int erreur = t.requete ? t.requete->erreurEcriture() : 0;
        switch (issue.echec) {
        case RequeteReseau::Echec::TropGrande:
            echouer(ErreurVideo{traduire("Le programme TV reçu est trop volumineux.", {})});
            return;
        case RequeteReseau::Echec::Interrompue:
            echouer(ErreurVideo{traduire("Le programme TV n’a été reçu qu’en partie.", {})});
            return;
        // A reception failure with a write error number comes from the disk, and gets the system's
        // reason instead of a network message.
        case RequeteReseau::Echec::Reception:
            if (erreur) {
                echouer(erreurEcriture(erreur));
                return;
            }
            break;
        default:
            break;
        }
        echouer(ErreurVideo{phraseReseau(issue)});
        return;
    }
    if (!t.requete || !t.requete->accepter()) {
        echouer(erreurEcriture(t.requete ? t.requete->erreurEcriture() : EIO));
        return;
    }
    // From now on arreter has to delete the archive itself.
    t.archivePosee = true;
    // arrives and not recus, which leaves out the last partial buffer.
    const qint64 total = t.arrives;
    Dossiers::reglages()->setValue(cleTaille(t.choix), total);
    if (const Progression progression = t.progression) {
        QPointer<ArchiveTV> garde(this);
        progression(100, false, total / 1'000'000);
        if (!garde || m_enCours.get() != &t)
            return;
    }
    if (t.requete)
        t.requete->deleteLater();

    const QString archive = fichierDansTV(QStringLiteral("programme.xml.gz"));
    const QString sortie = fichierDansTV(QStringLiteral("programme.xml"));
    const auto arret = t.arret;
    QPointer<ArchiveTV> garde(this);
    // Kept as an identity to compare later, not to be dereferenced: the download may be gone by
    // then.
    Telechargement* cle = &t;
    QtConcurrent::run([archive, sortie, arret] {
        int erreur = 0;
        // The raw pointer stays valid because the lambda holds its own share of the flag. The task
        // works on copies and touches neither this object nor the download.
        const int code = Gunzip::decompresserFichier(archive, sortie, arret.get(), LecteurXMLTV::kTailleMax, &erreur);
        return std::pair{code, erreur};
    }).then(this, [this, garde, cle, archive, sortie](std::pair<int, int> resultat) {
        // Checked before any file is touched: a newer download may already be using the same
        // names.
        if (!garde || m_enCours.get() != cle)
            return; // cancelled: the archive went then
        // Of no use once unpacked, nor after a failed unpacking.
        QFile::remove(archive);
        const auto [code, erreur] = resultat;
        if (code == Gunzip::kTropGrand) {
            echouer(ErreurVideo{traduire("Le programme TV reçu est trop volumineux.", {})});
            return;
        }
        if (code == Gunzip::kEcriture) {
            echouer(erreurEcriture(erreur));
            return;
        }
        if (code != 0 || !QFileInfo::exists(sortie)) {
            echouer(ErreurVideo{traduire("Le fichier du programme TV n’a pas pu être décompressé.", {})});
            return;
        }
        // Written last: its presence says "programme.xml" is whole for this choice.
        ecrireAtomique(fichierDansTV(QStringLiteral("choix.txt")), m_enCours->choix.valeur().toUtf8());
        // Taken out of m_enCours first, so occupe is already false and the callback may start
        // another download, while fini keeps the callback alive as it runs.
        auto fini = std::move(m_enCours);
        fini->fin(sortie, ErreurVideo{});
    });
}

void ArchiveTV::echouer(const ErreurVideo& erreur) {
    if (auto echoue = arreter())
        echoue->fin(std::nullopt, erreur);
}

// The returned state is dropped here, and its end callback with it, uncalled.
void ArchiveTV::annuler() {
    arreter();
}

std::unique_ptr<ArchiveTV::Telechargement> ArchiveTV::arreter() {
    // Emptying m_enCours first makes a second call do nothing and tells pending callbacks that
    // this download is over.
    auto arrete = std::move(m_enCours);
    if (!arrete)
        return arrete;
    arrete->arret->store(true);
    // Nothing of it stays: what the download wrote goes with it, and a whole archive goes now,
    // before a new download may bring its own (the unpacking stops on `arret`).
    if (arrete->requete) {
        arrete->requete->abandonner();
        arrete->requete->deleteLater();
    }
    if (arrete->archivePosee)
        QFile::remove(fichierDansTV(QStringLiteral("programme.xml.gz")));
    return arrete;
}

/*
 * Puts yt-dlp, ffmpeg and ffprobe into the tools folder, by download, from a local archive, or by
 * running yt-dlp's own update on a copy. A download fetches the published sums and the file side
 * by side; whichever is ready last starts the comparison, and a first mismatch restarts both. Slow
 * work such as hashing, unpacking and running the engine goes through enFond, which brings the
 * result back to the object's thread. Installation steps chain through their end callbacks, where
 * an empty optional means success and a text is the error to show.
 */
#include "downloader/InstallationOutils.h"

#include "app/ErreurSysteme.h"
#include "app/PhraseReseau.h"
#include "app/Traduction.h"
#include "downloader/ArchiveOutils.h"
#include "downloader/EmpreinteEnFond.h"
#include "downloader/OutilsVideo.h"
#include "downloader/SommesOutils.h"
#include "platform/AdresseReseau.h"
#include "platform/Dossiers.h"
#include "platform/EmpreinteSha256.h"
#include "platform/FichierProvisoire.h"
#include "platform/Horloge.h"
#include "platform/RequeteReseau.h"
#include "platform/TelechargementFichier.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {
// Cap on a sums file, which is gathered whole in memory before it is parsed.
constexpr qint64 kSommesMax = 64 * 1024;
constexpr int kDureeMiseAJourMaxMs = 10 * 60 * 1000;

constexpr QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Takes the path alone, so a query stays out of the name: "/v1/outil.tar.xz?x=1" gives
// "outil.tar.xz". The same name is the key looked up in the sums and, for an archive, the name of
// the local file.
QString nomAsset(const QUrl& adresse) {
    return QFileInfo(adresse.path()).fileName();
}

QString phraseVerification(const QString& nom) {
    return traduire("L’outil %@ téléchargé n’a pas passé la vérification.", {nom});
}

bool adresseTelechargeable(const QUrl& adresse) {
    return adresse.isValid() && !adresse.host().isEmpty() && adresseReseauAcceptable(adresse);
}

// A failed transfer in the user's words; a write that failed gives the system's reason.
QString phraseEchec(const QUrl& adresse, const RequeteReseau::Issue& issue, int erreurEcriture = 0) {
    // The order matters: a status answer wins, then a write error, which would otherwise be worded
    // as a network failure.
    if (issue.echec == RequeteReseau::Echec::Statut)
        return traduire("Le serveur %@ a répondu avec le code %@.", {adresse.host(), QString::number(issue.statut)});
    if (erreurEcriture)
        return traduire("Écriture du fichier téléchargé impossible.") + QLatin1Char(' ') +
               phraseErreurSysteme(erreurEcriture);
    return phraseReseau(issue);
}

// Reads errno as it stands, so call it right after the failure, before another call can change it.
QString erreurSysteme() {
    return phraseErreurSysteme(errno);
}

// SHA-256 of a whole file, read in pieces; empty when it cannot be read.
QByteArray empreinteFichier(const QString& chemin) {
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return {};
    EmpreinteSha256 empreinte;
    QByteArray bloc(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 lus = fichier.read(bloc.data(), bloc.size());
        // A read error gives an empty result rather than the hash of the part already read.
        if (lus < 0)
            return {};
        if (lus == 0)
            break;
        empreinte.ajouter(bloc.constData(), lus);
    }
    return empreinte.resultat();
}

// Runs `travail` on the pool and hands its result to `retour` on `proprietaire`'s thread, unless
// the owner is gone by then.
template <class R> void enFond(QObject* proprietaire, std::function<R()> travail, std::function<void(R)> retour) {
    // The watcher is a child of the owner and goes with it, but the task itself runs on in the
    // pool. So `travail` must not touch the owner: the callers capture copies of paths or shared
    // pointers in it, and use `this` in `retour` alone.
    auto* veilleur = new QFutureWatcher<R>(proprietaire);
    QObject::connect(veilleur, &QFutureWatcher<R>::finished, proprietaire, [veilleur, retour = std::move(retour)] {
        // Deletion is merely scheduled here, so the result can still be read from the watcher just
        // below.
        veilleur->deleteLater();
        retour(veilleur->result());
    });
    // Given after the connection is made, so that even a task that ends at once is reported.
    veilleur->setFuture(QtConcurrent::run(std::move(travail)));
}
} // namespace

AdressesOutils AdressesOutils::compilees() {
    AdressesOutils adresses;
    adresses.ytdlp = QUrl(QStringLiteral(CORVELUNE_ADRESSE_YTDLP));
    adresses.sommesYtdlp = QUrl(QStringLiteral(CORVELUNE_SOMMES_YTDLP));
    adresses.ffmpeg = QUrl(QStringLiteral(CORVELUNE_ADRESSE_FFMPEG));
    adresses.sommesFfmpeg = QUrl(QStringLiteral(CORVELUNE_SOMMES_FFMPEG));
    adresses.ffprobe = QUrl(QStringLiteral(CORVELUNE_ADRESSE_FFPROBE));
    adresses.sommesFfprobe = QUrl(QStringLiteral(CORVELUNE_SOMMES_FFPROBE));
    return adresses;
}

std::optional<QString> archiveOutilsIntegree() {
    const QString chemin = QStringLiteral(CORVELUNE_ARCHIVE_OUTILS);
    // The path is set at build time, but the archive counts only if it is a file on this machine
    // at run time.
    if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
        return std::nullopt;
    return chemin;
}

// State of one download, kept alive by the callbacks that share it. It lasts across the retry,
// while the fields about received data are reset for each try.
struct InstallationOutils::Transfert {
    QUrl adresse, sommes;
    QString destination, nom;
    bool executable = false;
    Fin fin;
    // Mismatches so far: the first earns a second try, the next one ends the download.
    int tentative = 0;
    int essai = 0; // callbacks of an earlier try do nothing
    // Set by the first failure of a try, so that the other request failing too does not call `fin`
    // twice.
    bool echoue = false;
    QByteArray sommesLues;
    // The sums arrive in pieces, so their bytes alone do not tell that they are complete.
    bool sommesPretes = false;
    // Turns null by itself when the file object is destroyed, for instance with its parent.
    QPointer<TelechargementFichier> fichier;
    // Without a value until the hash is finished.
    std::optional<QByteArray> empreinteObtenue;
};

// In the list below, the :: reaches the free function, which the member of the same name hides.
InstallationOutils::InstallationOutils(AdressesOutils adressesOutils, QObject* parent)
    : QObject(parent), adresses(std::move(adressesOutils)), dossier(dossierOutils()),
      candidatsFfmpeg(::candidatsFfmpeg()), m_reseau(new QNetworkAccessManager(this)) {}

InstallationOutils::~InstallationOutils() {
    // Requests first, while their manager stands: they end without calling back, and a tool
    // being downloaded leaves nothing behind.
    qDeleteAll(findChildren<TelechargementFichier*>(Qt::FindDirectChildrenOnly));
    qDeleteAll(findChildren<RequeteReseau*>(Qt::FindDirectChildrenOnly));
}

void InstallationOutils::recuperer(const QUrl& adresse, qint64 maximum,
                                   std::function<bool(const char*, qint64)> recevoir,
                                   std::function<void(std::optional<QString>)> fin) {
    // A refused address calls `fin` before this method returns, so callers must be ready for an
    // immediate answer.
    if (!adresseTelechargeable(adresse)) {
        fin(traduire("Adresse de téléchargement invalide."));
        return;
    }
    auto* requete =
        new RequeteReseau(*m_reseau, RequeteReseau::preparer(adresse, delaiInactiviteMs), limitesDe(maximum), this);
    requete->demarrer(std::move(recevoir), [requete, adresse, fin](const RequeteReseau::Issue& issue) {
        // This runs inside the request's own callback, so its deletion waits for the event loop.
        requete->deleteLater();
        if (issue.reussie())
            fin(std::nullopt);
        else
            fin(phraseEchec(adresse, issue));
    });
}

RequeteReseau::Limites InstallationOutils::limitesDe(qint64 maximum) const {
    RequeteReseau::Limites limites;
    limites.tailleMax = maximum;
    limites.inactiviteMs = delaiInactiviteMs;
    return limites;
}

void InstallationOutils::telechargerOutil(const QUrl& adresse, const QUrl& adresseSommes, const QString& destination,
                                          const QString& nomOutil, bool executable, Fin fin) {
    // A run killed during an earlier download of this file left its part behind.
    FichierProvisoire::retirerRestes(destination);
    // Nothing in the object points to this: the callbacks hold it, and it goes when the last of
    // them does.
    auto transfert = std::make_shared<Transfert>();
    transfert->adresse = adresse;
    transfert->sommes = adresseSommes;
    transfert->destination = destination;
    transfert->nom = nomOutil;
    transfert->executable = executable;
    transfert->fin = std::move(fin);
    essayerOutil(transfert);
}

void InstallationOutils::essayerOutil(std::shared_ptr<Transfert> t) {
    // The sums and the file are fetched side by side: the file waits for no extra round trip.
    const int essai = ++t->essai;
    // A second try starts from nothing; sums left from the first would otherwise be parsed
    // together with the new ones.
    t->sommesLues.clear();
    t->sommesPretes = false;
    t->empreinteObtenue.reset();
    t->echoue = false;
    // Ends the try once, whichever request fails first. The file transfer is dropped; the sums
    // request is left to finish, and its answer then leads nowhere because no hash is recorded.
    const auto echouer = [t, essai](const QString& message) {
        if (t->essai != essai || t->echoue)
            return;
        t->echoue = true;
        if (t->fichier) {
            t->fichier->abandonner();
            t->fichier->deleteLater();
        }
        t->fin(message);
    };
    recuperer(
        t->sommes, kSommesMax,
        [t](const char* donnees, qint64 taille) {
            t->sommesLues.append(donnees, taille);
            return true;
        },
        [this, t, essai, echouer](std::optional<QString> erreur) {
            if (erreur) {
                echouer(*erreur);
                return;
            }
            t->sommesPretes = true;
            // Sums and hash come in either order, and the second to arrive starts the check. If
            // the hash is not there yet, its own callback finds sommesPretes set and does it.
            if (t->essai == essai && t->empreinteObtenue)
                conclureOutil(t);
        });
    // The sums address may have been refused within the call above, with `fin` already called: the
    // file must not be started then.
    if (t->echoue)
        return;
    if (!adresseTelechargeable(t->adresse)) {
        echouer(traduire("Adresse de téléchargement invalide."));
        return;
    }
    // Unreadable and not executable until it is proven to be the published file; written and
    // hashed away from this thread as it comes.
    auto* fichier = new TelechargementFichier(*m_reseau, RequeteReseau::preparer(t->adresse, delaiInactiviteMs),
                                              limitesDe(tailleMax), t->destination, this);
    // Recorded before the transfer starts, so that a failure of the sums can stop it midway.
    t->fichier = fichier;
    // Shared between the block callback and the pool task, so it outlives this object if that one
    // goes while the hash is being finished.
    auto empreinte = std::make_shared<EmpreinteEnFond>();
    fichier->surBloc = [empreinte](const QByteArray& bloc) {
        empreinte->ajouter(bloc);
        return true;
    };
    fichier->demarrer([this, t, essai, fichier, empreinte, echouer](const RequeteReseau::Issue& issue) {
        if (!issue.reussie()) {
            echouer(phraseEchec(t->adresse, issue, fichier->erreurEcriture()));
            return;
        }
        // The hash may still be catching up with the last bytes: waited for on the pool.
        enFond<QByteArray>(
            this, [empreinte] { return empreinte->resultat(); },
            [this, t, essai](QByteArray obtenue) {
                // The sums may have failed while the hash was awaited, and `fin` was then already
                // called.
                if (t->essai != essai || t->echoue)
                    return;
                t->empreinteObtenue = obtenue;
                if (t->sommesPretes)
                    conclureOutil(t);
            });
    });
}

// Runs once both the sums and the hash of the current try are there, and decides between putting
// the file in place, trying again and giving up.
void InstallationOutils::conclureOutil(std::shared_ptr<Transfert> t) {
    const QByteArray attendue = lireSommes(t->sommesLues).value(nomAsset(t->adresse));
    // Whatever comes next, this download's file is done with: removed unless put in place.
    std::unique_ptr<TelechargementFichier> fichier(t->fichier.data());
    if (!fichier)
        return; // gone with this object
    if (!empreintesEgales(*t->empreinteObtenue, attendue)) {
        // Dropped before the retry, which opens a new transfer to the same destination while this
        // object still exists until the return.
        fichier->abandonner();
        // At the first mismatch tentative goes from 0 to 1 and both sums and file are fetched
        // again; at the second it is already 1 and the error is reported.
        if (t->tentative++ == 0) {
            essayerOutil(t);
            return;
        }
        t->fin(phraseVerification(t->nom));
        return;
    }
    // Reached when the hashes agree, so a file is accepted after its check and not before.
    if (!fichier->accepter(t->executable)) {
        t->fin(phraseErreurSysteme(fichier->erreurEcriture()));
        return;
    }
    t->fin(std::nullopt);
}

// Handles yt-dlp first, then ffmpeg and ffprobe; an error in the first stops the chain. With
// `forcer`, tools already present are fetched again.
void InstallationOutils::installerOutils(bool forcer, Fin fin) {
    std::error_code erreurDossier;
    // A folder that already exists is not an error for this call.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(dossier).toStdString()), erreurDossier);
    if (erreurDossier) {
        fin(phraseErreurSysteme(erreurDossier.value()));
        return;
    }
    const auto suite = [this, forcer, fin](std::optional<QString> erreur) {
        if (erreur) {
            fin(erreur);
            return;
        }
        installerFfmpeg(forcer, fin);
    };
    if (forcer || !estExecutable(dossier + QStringLiteral("/yt-dlp"))) {
        if (etape)
            etape(traduire("Installation de yt-dlp…"));
        telechargerOutil(adresses.ytdlp, adresses.sommesYtdlp, dossier + QStringLiteral("/yt-dlp"),
                         QStringLiteral("yt-dlp"), true, suite);
    } else {
        // Nothing to fetch for yt-dlp: the chain goes on directly, as if the download had
        // succeeded.
        suite(std::nullopt);
    }
}

void InstallationOutils::installerFfmpeg(bool forcer, Fin fin) {
    // Judges by what is found on disk rather than by the steps having succeeded, and is also the
    // way out when nothing had to be installed.
    const auto terminer = [this, fin] {
        if (estExecutable(dossier + QStringLiteral("/yt-dlp")) && dossierFfmpeg(candidatsFfmpeg)) {
            // Written for a complete set alone: a failed installation leaves the earlier date as
            // it was.
            Dossiers::reglages()->setValue(QStringLiteral("video.miseAJour"), Horloge::courante().maintenant());
            fin(std::nullopt);
        } else {
            fin(traduire("Les outils sont incomplets après l’installation."));
        }
    };
    if (!forcer && dossierFfmpeg(candidatsFfmpeg)) {
        terminer();
        return;
    }
    struct Archive {
        QUrl adresse, sommes;
        QStringList noms;
    };
    // One archive usually holds both tools: it is then downloaded once.
    auto archives = std::make_shared<QList<Archive>>();
    // With equal addresses the sums of ffmpeg cover the single download, and those given for
    // ffprobe are not used.
    if (adresses.ffprobe == adresses.ffmpeg)
        archives->append(
            {adresses.ffmpeg, adresses.sommesFfmpeg, {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}});
    else
        *archives << Archive{adresses.ffmpeg, adresses.sommesFfmpeg, {QStringLiteral("ffmpeg")}}
                  << Archive{adresses.ffprobe, adresses.sommesFfprobe, {QStringLiteral("ffprobe")}};
    // The function handles one archive, then calls itself with the next rank from a callback. It
    // holds the pointer to itself, a cycle that would keep it in memory, so the end of the list
    // and both failures set it to null. With one archive, rank 0 downloads and unpacks, and rank 1
    // reaches the end.
    auto suivante = std::make_shared<std::function<void(int)>>();
    *suivante = [this, archives, suivante, terminer, fin](int rang) {
        if (rang >= archives->size()) {
            const auto finir = terminer; // resetting `suivante` destroys this very closure
            *suivante = nullptr;         // and breaks the cycle
            finir();
            return;
        }
        const Archive archive = archives->at(rang);
        const QString nom = archive.noms.first();
        if (etape)
            etape(traduire("Installation de %@…", {nom}));
        // And one killed while unpacking left part of a tool.
        for (const QString& outil : archive.noms)
            FichierProvisoire::retirerRestes(dossier + QLatin1Char('/') + outil);
        // The archive is stored in the tools folder too, under its published name, until it is
        // unpacked.
        const QString fichier = dossier + QLatin1Char('/') + nomAsset(archive.adresse);
        telechargerOutil(archive.adresse, archive.sommes, fichier, nom, false,
                         [this, archive, fichier, rang, suivante, fin](std::optional<QString> erreur) {
                             if (erreur) {
                                 *suivante = nullptr;
                                 fin(erreur);
                                 return;
                             }
                             // Copied here because the unpacking runs on the pool, where the
                             // object may no longer exist.
                             const QString dossierOutils = dossier;
                             enFond<std::optional<QString>>(
                                 this,
                                 [fichier, archive, dossierOutils] {
                                     auto resultat = extraireOutils(fichier, archive.noms, dossierOutils);
                                     // Removed whether the unpacking worked or not; a new
                                     // installation downloads it again.
                                     QFile::remove(fichier);
                                     return resultat;
                                 },
                                 [rang, suivante, fin](std::optional<QString> erreur) {
                                     if (erreur) {
                                         *suivante = nullptr;
                                         fin(erreur);
                                         return;
                                     }
                                     (*suivante)(rang + 1);
                                 });
                         });
    };
    (*suivante)(0);
}

// Unpacks the local archive into a folder of its own, then moves the tools one by one to their
// final place. No sums are compared on this path.
void InstallationOutils::extraireOutilsIntegres(const QString& archive, bool forcer, Fin fin) {
    const QString dossierOutils = dossier;
    enFond<std::optional<QString>>(
        this,
        [archive, forcer, dossierOutils]() -> std::optional<QString> {
            std::error_code erreurDossier;
            std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(dossierOutils).toStdString()),
                                                erreurDossier);
            if (erreurDossier)
                return phraseErreurSysteme(erreurDossier.value());
            // Placed inside the tools folder so that the moves below stay on one file system, as
            // rename requires.
            const QString extraction = dossierOutils + QStringLiteral("/extraction-integree");
            // An interrupted run may have left files here, which would mix with the new ones.
            QDir(extraction).removeRecursively();
            // Zero is success. A negative status is a system error with its sign changed, so -28
            // is worded as error 28; a positive one gets the general sentence.
            if (const int statut = decompresserArchive(archive, extraction)) {
                QDir(extraction).removeRecursively();
                return statut < 0 ? phraseErreurSysteme(-statut) : traduire("Décompression des outils impossible.");
            }
            std::optional<QString> erreur;
            for (const char* outil : {"yt-dlp", "ffmpeg", "ffprobe"}) {
                const QString source = extraction + QLatin1Char('/') + QLatin1String(outil);
                const QString destination = dossierOutils + QLatin1Char('/') + QLatin1String(outil);
                // A tool the archive lacks is passed over without an error, and so is one already
                // installed unless `forcer` is set.
                if (!QFileInfo(source).isFile() || (!forcer && estExecutable(destination)))
                    continue;
                // The mode is set before the move, so the tool is already executable when it
                // appears under its final name. A failure stops the loop, but tools moved earlier
                // stay.
                if (!QFile::setPermissions(source, kExecutable) ||
                    std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) !=
                        0) {
                    erreur = erreurSysteme();
                    break;
                }
            }
            QDir(extraction).removeRecursively();
            return erreur;
        },
        std::move(fin));
}

// Compares a file on disk with the published sums. `fin` receives true when they agree, false with
// a text when the sums could not be fetched, and false without one when they still differ after
// the second try. Outside callers pass false for `secondEssai`.
void InstallationOutils::verifierFichier(const QString& chemin, const QUrl& adresseSommes, const QString& nomAsset,
                                         bool secondEssai, std::function<void(bool, std::optional<QString>)> fin) {
    // Shared because the receiving callback fills it and the end callback reads it.
    auto sommes = std::make_shared<QByteArray>();
    recuperer(
        adresseSommes, kSommesMax,
        [sommes](const char* donnees, qint64 taille) {
            sommes->append(donnees, taille);
            return true;
        },
        [this, chemin, adresseSommes, nomAsset, secondEssai, sommes, fin](std::optional<QString> erreur) {
            if (erreur) {
                fin(false, erreur);
                return;
            }
            const QByteArray attendue = lireSommes(*sommes).value(nomAsset);
            enFond<QByteArray>(
                this, [chemin] { return empreinteFichier(chemin); },
                [this, chemin, adresseSommes, nomAsset, secondEssai, attendue, fin](QByteArray obtenue) {
                    // A first mismatch fetches the sums again and hashes the file again; the flag,
                    // then true, keeps this from repeating.
                    if (empreintesEgales(obtenue, attendue))
                        fin(true, std::nullopt);
                    else if (!secondEssai)
                        verifierFichier(chemin, adresseSommes, nomAsset, true, fin);
                    else
                        fin(false, std::nullopt);
                });
        });
}

// Lets a copy of the engine update itself on the pool, then checks that copy against the published
// sums before it takes the engine's place. Until the final rename the installed engine is left
// alone, so each failure on the way costs just the copy.
void InstallationOutils::mettreAJourMoteur(std::function<void(ResultatMoteur)> fin) {
    const QString moteur = dossier + QStringLiteral("/yt-dlp");
    const QString copie = dossier + QStringLiteral("/yt-dlp.maj");
    struct Execution {
        ResultatMoteur resultat;
        bool change = false;
    };
    enFond<Execution>(
        this,
        [moteur, copie] {
            // The engine updates the file it runs from: a copy of the verified engine, so that
            // downloads meanwhile keep the verified one and nothing unchecked ever replaces it.
            Execution execution;
            // QFile::copy refuses to overwrite, so a copy left from an earlier run would make it
            // fail.
            QFile::remove(copie);
            if (!QFile::copy(moteur, copie) || !QFile::setPermissions(copie, kExecutable)) {
                execution.resultat.sortie = traduire("Le moteur de téléchargement est introuvable.");
                QFile::remove(copie);
                return execution;
            }
            // Taken before the run: comparing it with the hash afterwards tells whether the update
            // changed anything.
            const QByteArray avant = empreinteFichier(copie);
            QProcess processus;
            processus.setProcessChannelMode(QProcess::MergedChannels);
            // With no input to read, the process cannot sit waiting for an answer.
            processus.setStandardInputFile(QProcess::nullDevice());
            processus.start(copie, {QStringLiteral("--ignore-config"), QStringLiteral("-U")});
            if (!processus.waitForStarted(-1)) {
                execution.resultat.sortie = processus.errorString();
                QFile::remove(copie);
                return execution;
            }
            QByteArray sortie;
            const QDeadlineTimer limite(kDureeMiseAJourMaxMs);
            // Waits in slices of 100 ms so that output is collected and the time limit checked
            // along the way.
            while (!processus.waitForFinished(100)) {
                sortie += processus.readAll();
                // waitForFinished also returns false for a process that has already ended; without
                // this the loop would spin until the limit.
                if (processus.state() == QProcess::NotRunning)
                    break;
                if (limite.hasExpired()) {
                    processus.kill();
                    // The exit state read below is final only once the killed process has really
                    // ended.
                    processus.waitForFinished(-1);
                    break;
                }
            }
            sortie += processus.readAll();
            execution.resultat.sortie = QString::fromUtf8(sortie);
            // A crash or the kill above gives -1, which the tests below treat like any other
            // failed update.
            execution.resultat.statut = processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
            execution.change = empreinteFichier(copie) != avant;
            // The copy is kept in one case, a successful run that changed it, because it must
            // still be verified.
            if (execution.resultat.statut != 0 || !execution.change)
                QFile::remove(copie);
            return execution;
        },
        [this, moteur, copie, fin](Execution execution) {
            // Nothing to verify: the update failed or found nothing new, and the copy is already
            // gone.
            if (execution.resultat.statut != 0 || !execution.change) {
                fin(execution.resultat);
                return;
            }
            verifierFichier(
                copie, adresses.sommesYtdlp, nomAsset(adresses.ytdlp), false,
                [moteur, copie, fin, execution](bool conforme, std::optional<QString>) mutable {
                    // The content has changed since the mode was first set, perhaps as a new file,
                    // so the mode is set again. The rename then swaps the engine in one step, and
                    // a download already running keeps the old file it opened.
                    if (conforme && QFile::setPermissions(copie, kExecutable) &&
                        std::rename(QFile::encodeName(copie).constData(), QFile::encodeName(moteur).constData()) == 0) {
                        fin(execution.resultat);
                        return;
                    }
                    // A mismatch, sums that cannot be fetched and a failed move all end here: the
                    // current engine stays, and the status remains 0 with the verification error
                    // beside it.
                    QFile::remove(copie);
                    execution.resultat.erreurVerification = phraseVerification(QStringLiteral("yt-dlp"));
                    fin(execution.resultat);
                });
        });
}

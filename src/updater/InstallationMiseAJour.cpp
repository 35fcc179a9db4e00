/*
 * Takes an announced update from download to a folder ready to be swapped in. demarrer creates the
 * working folder and starts the download; its callback hands an authentic archive to
 * verifierPuisDeballer, which unpacks and checks it on a pool thread, then reports on this
 * object's thread. Each step runs only if the one before succeeded, and each ending goes through
 * conclure, which cleans up and calls the stored callback. One object handles one update at a
 * time, since demarrer overwrites m_fin and m_telechargement.
 */
#include "updater/InstallationMiseAJour.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "updater/DossierTemporaire.h"
#include "updater/EmplacementProgramme.h"
#include "updater/TelechargementArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <cerrno>

#include <sys/stat.h>

namespace {
// What the pool thread reports back. Ecriture stands apart from Impossible because it carries an
// errno to show; Incomplete covers a bad archive, a wrong manifest and stray files alike.
enum class Verification { Conforme, Impossible, Ecriture, Incomplete, NeDemarrePas };
struct Bilan {
    Verification verification;
    int erreur = 0; // the system's errno of a refused write
};

// Empty only for Authentique: conclure and Issue::reussie read an empty message as success, so no
// failure may map to one.
QString messageTelechargement(TelechargementArchive::Resultat resultat, int erreurEcriture) {
    switch (resultat) {
    case TelechargementArchive::Resultat::Authentique:
        return {};
    case TelechargementArchive::Resultat::Echec:
        return traduire("Le téléchargement a échoué. Vérifiez votre connexion à Internet, puis réessayez.");
    case TelechargementArchive::Resultat::Delai:
        return traduire("Le serveur n’a pas répondu à temps.");
    case TelechargementArchive::Resultat::NonRange: {
        QString message = traduire("Le fichier téléchargé n’a pas pu être rangé.");
        if (erreurEcriture)
            message += QLatin1Char(' ') + phraseErreurSysteme(erreurEcriture);
        return message;
    }
    // Leaves the switch for the final return, so a value outside these cases is refused too.
    case TelechargementArchive::Resultat::NonAuthentique:
        break;
    }
    return traduire("Le fichier téléchargé n’est pas authentique. Par sécurité, il n’a pas été installé.");
}
} // namespace

InstallationMiseAJour::InstallationMiseAJour(QObject* parent) : QObject(parent) {}

// Does not wait for a running check: the task holds only copies, and its result is then dropped.
// conclure never runs in that case, so the working folder stays on disk.
InstallationMiseAJour::~InstallationMiseAJour() = default;

void InstallationMiseAJour::demarrer(const AnnonceMiseAJour& annonce, const QString& dossierInstallation,
                                     const QString& identifiant, int delaiInactiviteMs,
                                     std::function<void(Issue)> fin) {
    m_fin = std::move(fin);
    // The working folder sits beside the install folder because the later swap works by renaming,
    // which cannot cross file systems. The path must not end in a slash: "/a/b" gives "/a", but
    // "/a/b/" gives "/a/b", inside the install folder.
    const QString parent = QFileInfo(dossierInstallation).absolutePath();
    DossierTemporaire::nettoyerRestes(parent);
    const auto temporaire = DossierTemporaire::creer(parent);
    if (!temporaire) {
        // Here the callback runs before demarrer returns, and there is no folder to remove.
        conclure(traduire("Aucun dossier temporaire disponible."), QString());
        return;
    }
    const QString dossier = *temporaire;
    m_telechargement = new TelechargementArchive(this);
    m_telechargement->demarrer(
        QUrl(annonce.adresse, QUrl::StrictMode), dossier + QStringLiteral("/mise-a-jour.zip"), annonce.taille,
        annonce.sha256, delaiInactiviteMs,
        [this, annonce, dossier, identifiant](TelechargementArchive::Resultat resultat) {
            // Called from inside the download's own signal: it is deleted once that returns.
            if (m_telechargement)
                m_telechargement->deleteLater();
            // deleteLater waits for the event loop, so erreurEcriture can still be read here.
            if (resultat != TelechargementArchive::Resultat::Authentique) {
                conclure(messageTelechargement(resultat, m_telechargement ? m_telechargement->erreurEcriture() : 0),
                         dossier);
                return;
            }
            verifierPuisDeballer(annonce, dossier, identifiant);
        });
}

void InstallationMiseAJour::verifierPuisDeballer(const AnnonceMiseAJour& annonce, const QString& temporaire,
                                                 const QString& identifiant) {
    // Copied on this thread so that the task never reads the object, which may be gone before it
    // ends.
    const DeballageArchive::Limites bornes = limites;
    const int delaiEssai = delaiEssaiMs;
    auto travail = [annonce, temporaire, identifiant, bornes, delaiEssai]() -> Bilan {
        const QString archive = temporaire + QStringLiteral("/mise-a-jour.zip");
        const QString contenu = temporaire + QStringLiteral("/contenu");
        // mkdir also fails when the folder exists, so unpacking starts in an empty one.
        if (::mkdir(QFile::encodeName(contenu).constData(), 0700) != 0)
            return {Verification::Ecriture, errno};
        int erreur = 0;
        const auto deballage = DeballageArchive::deballer(archive, contenu, bornes, &erreur);
        QFile::remove(archive);
        if (deballage == DeballageArchive::Resultat::Impossible)
            return {Verification::Impossible};
        // A full disk is no fault of the update: said as such, it is not called incomplete.
        if (deballage == DeballageArchive::Resultat::Ecriture)
            return {Verification::Ecriture, erreur};
        const QString nouvelle = contenu + QStringLiteral("/corvelune");
        if (deballage != DeballageArchive::Resultat::Deballee ||
            !EmplacementProgramme::contenuConforme(nouvelle, annonce.version, identifiant))
            return {Verification::Incomplete};
        // The new folder takes the old one's place and must go on updating itself, wherever it is:
        // it carries the installer's mark, even where the old one had none (an install made or
        // updated by an earlier version).
        if (!QFileInfo::exists(nouvelle + QLatin1Char('/') + QLatin1String(EmplacementProgramme::kMarqueur)))
            if (const int erreurMarque = EmplacementProgramme::marquer(nouvelle))
                return {Verification::Ecriture, erreurMarque};
        // Must follow the marking: this folder is not at the installer's destination, so without
        // the mark it would be refused. An extra file in the archive ends here as Incomplete.
        if (!EmplacementProgramme::seulementLeProgramme(nouvelle))
            return {Verification::Incomplete};
        // Nothing else proves that it runs on this machine: the script would swap in a program
        // that cannot start.
        if (!EmplacementProgramme::demarreIci(nouvelle, annonce.version, delaiEssai))
            return {Verification::NeDemarrePas};
        return {Verification::Conforme};
    };
    auto* observateur = new QFutureWatcher<Bilan>(this);
    connect(observateur, &QFutureWatcher<Bilan>::finished, this, [this, observateur, temporaire] {
        observateur->deleteLater();
        const Bilan bilan = observateur->result();
        switch (bilan.verification) {
        case Verification::Conforme:
            conclure(QString(), temporaire, temporaire + QStringLiteral("/contenu/corvelune"));
            return;
        case Verification::Impossible:
            conclure(traduire("La mise à jour n’a pas pu être décompressée."), temporaire);
            return;
        case Verification::Ecriture:
            conclure(traduire("La mise à jour n’a pas pu être décompressée.") + QLatin1Char(' ') +
                         phraseErreurSysteme(bilan.erreur),
                     temporaire);
            return;
        case Verification::Incomplete:
            conclure(traduire("La mise à jour est incomplète. Elle n’a pas été installée."), temporaire);
            return;
        case Verification::NeDemarrePas:
            conclure(traduire("La nouvelle version ne peut pas démarrer sur cet ordinateur. Votre version actuelle a "
                              "été gardée."),
                     temporaire);
            return;
        }
    });
    // Started only after the connection is made, so the finished signal cannot be missed.
    observateur->setFuture(QtConcurrent::run(travail));
}

void InstallationMiseAJour::conclure(const QString& message, const QString& temporaire, const QString& nouvelle) {
    // Success keeps the folder, since the install script needs it. The test for an empty path is
    // essential: QDir takes an empty path as the current directory, which would then be deleted.
    if (!message.isEmpty() && !temporaire.isEmpty())
        QDir(temporaire).removeRecursively();
    // m_fin is emptied before the call, so a second conclure does nothing and the callback may
    // itself call demarrer without its new callback being lost.
    if (auto fin = std::exchange(m_fin, nullptr))
        fin(Issue{message, nouvelle, temporaire});
}

#include "updater/ui/MiseAJour.h"

#include "app/Alertes.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/AdresseReseau.h"
#include "platform/Chiffrement.h"
#include "platform/Dossiers.h"
#include "platform/Horloge.h"
#include "updater/ClientAnnonce.h"
#include "updater/EmplacementProgramme.h"
#include "updater/InstallationMiseAJour.h"
#include "updater/ScriptInstallation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QWidget>

namespace {
const QString kCleDerniereVerification = QStringLiteral("maj.derniereVerification");
const QString kCleVersionAnnoncee = QStringLiteral("maj.versionAnnoncee");

bool lancerScriptDetache(const QString& script) {
    QProcess processus;
    processus.setProgram(QStringLiteral("/usr/bin/nohup"));
    processus.setArguments({QStringLiteral("/bin/sh"), script});
    processus.setStandardInputFile(QProcess::nullDevice());
    processus.setStandardOutputFile(QProcess::nullDevice());
    processus.setStandardErrorFile(QProcess::nullDevice());
    return processus.startDetached();
}

// The place an alert names when the install folder may not replace itself: the folder, when it
// holds more than the program or anything not the user's; its parent, when the user may not
// write there; empty when it may.
QString endroitBloque(const QString& dossier) {
    if (!EmplacementProgramme::seulementLeProgramme(dossier))
        return dossier;
    return EmplacementProgramme::peutSeRemplacer(dossier) ? QString() : QFileInfo(dossier).absolutePath();
}

// The offer may come while the user is elsewhere: the program comes to the front first, as far
// as the window manager lets it.
void venirDevant() {
    QWidget* fenetre = QApplication::activeWindow();
    if (!fenetre)
        for (QWidget* candidate : QApplication::topLevelWidgets())
            if (candidate->isVisible() && candidate->windowType() == Qt::Window) {
                fenetre = candidate;
                break;
            }
    if (fenetre) {
        fenetre->raise();
        fenetre->activateWindow();
    }
}
} // namespace

MiseAJour::MiseAJour(ParametresMiseAJour parametres, QObject* parent)
    : QObject(parent), lancerScript(&lancerScriptDetache), pid(QCoreApplication::applicationPid()),
      m_parametres(std::move(parametres)), m_client(new ClientAnnonce(this)) {}

MiseAJour::~MiseAJour() = default;

void MiseAJour::confirmerDemarrage(const ParametresMiseAJour& parametres) {
    if (const auto dossier = EmplacementProgramme::dossierInstallation(parametres.executable, parametres.identifiant))
        ScriptInstallation::confirmerDemarrage(*dossier, parametres.identifiant);
}

void MiseAJour::rechercher(bool silencieux) {
    if (m_enCours) {
        if (!silencieux)
            informer(traduire("Mise à jour en cours"),
                     traduire("Une recherche ou un téléchargement est déjà en cours."));
        return;
    }
    // A build without a server or a key has nothing to ask and nothing to trust.
    if (!m_parametres.configure()) {
        if (!silencieux)
            informer(traduire("Recherche impossible"),
                     traduire("Les mises à jour ne sont pas configurées dans cette version de corvelune."));
        return;
    }
    // Without its signature engine (one of the install's own files missing or damaged) no notice
    // can be trusted: said as such, not blamed on the connection.
    if (!Chiffrement::disponible()) {
        if (!silencieux)
            informer(traduire("Réinstallation nécessaire"),
                     traduire("corvelune ne peut pas vérifier les mises à jour, car l’un de ses propres fichiers "
                              "manque ou est abîmé. Réinstallez corvelune."));
        return;
    }
    m_enCours = true;
    if (!silencieux)
        annoncer(traduire("Recherche des mises à jour."));
    const ParametresMiseAJour p = m_parametres;
    m_client->telecharger(
        p.adresseAnnonce, p.delaiTransfertMs, p.delaiMaxMs, [this, p, silencieux](std::optional<QString> texte) {
            std::optional<AnnonceMiseAJour> annonce;
            if (texte)
                annonce = lireAnnonce(*texte, p.cleAnnonce, QString::fromUtf8(kEnteteAnnonce), p.prefixeTelechargement);
            m_enCours = false;
            presenterResultat(retenir(std::move(annonce)), silencieux);
        });
}

void MiseAJour::rechercherEnSilence() {
    // Started again by the install script, this copy says why instead of offering the same version.
    const bool nonDemarree = std::exchange(m_parametres.nouvelleNonDemarree, false);
    const bool nonInstallee = std::exchange(m_parametres.nouvelleNonInstallee, false);
    if (nonDemarree || nonInstallee) {
        informer(traduire("Mise à jour non installée"),
                 nonDemarree ? traduire("La nouvelle version ne peut pas démarrer sur cet ordinateur. Votre version "
                                        "actuelle a été gardée.")
                             : traduire("La nouvelle version n’a pas pu être mise en place. Votre version actuelle a "
                                        "été gardée."));
        return;
    }
    rechercher(true);
}

MiseAJour::Reponse MiseAJour::retenir(std::optional<AnnonceMiseAJour> annonce) {
    if (!annonce)
        return {};
    auto reglages = Dossiers::reglages();
    // A genuine but older notice played back by someone on the way offers nothing: it is never
    // installed, and never lowers the version seen.
    const QString vue = reglages->value(kCleVersionAnnoncee).toString();
    if (!vue.isEmpty() && estPlusRecente(vue, annonce->version))
        return {std::nullopt, vue};
    reglages->setValue(kCleVersionAnnoncee, annonce->version);
    reglages->setValue(kCleDerniereVerification, Horloge::courante().maintenant());
    return {std::move(annonce), QString()};
}

void MiseAJour::presenterResultat(Reponse reponse, bool silencieux) {
    const QString actuelle = versionActuelle();
    if (!reponse.depassee.isEmpty()) {
        // The server answered, with nothing newer than a version offered before: the connection
        // works, so it is not blamed. Up to date when that version is the running one or older.
        if (!silencieux && estPlusRecente(reponse.depassee, actuelle)) {
            informer(traduire("Pas de nouvelle version"),
                     traduire("Aucune nouvelle version n’est proposée pour le moment. Vous avez la version %@.",
                              {actuelle}));
            return;
        }
    } else if (!reponse.annonce) {
        if (!silencieux)
            informer(traduire("Recherche impossible"),
                     traduire("Les mises à jour n’ont pas pu être vérifiées. Vérifiez votre connexion à Internet, "
                              "puis réessayez."));
        return;
    } else if (estPlusRecente(reponse.annonce->version, actuelle)) {
        venirDevant();
        proposer(*reponse.annonce);
        return;
    }
    if (!silencieux)
        informer(traduire("corvelune est à jour"), traduire("Vous avez la dernière version : %@.", {actuelle}));
}

void MiseAJour::proposer(const AnnonceMiseAJour& annonce) {
    QString texte = traduire("Vous avez la version %@.", {versionActuelle()});
    if (!annonce.nouveautes.isEmpty()) {
        QStringList lignes;
        for (const QString& note : annonce.nouveautes)
            lignes << QStringLiteral("• ") + note;
        texte += traduire("\n\nNouveautés :\n") + lignes.join(QLatin1Char('\n'));
    }
    const QString taille = localeCourante().formattedDataSize(annonce.taille, 1, QLocale::DataSizeSIFormat);
    texte += traduire("\n\nTaille du téléchargement : %@.", {taille});
    texte += QLatin1Char('\n') + traduire("La mise à jour ne touche ni à vos réglages ni à vos sites.");
    const int choix = Dialogues::courant().alerte(traduire("corvelune %@ est disponible", {annonce.version}), texte,
                                                  {traduire("Installer"), traduire("Plus tard")}, 1);
    if (choix == 0)
        installerMiseAJour(annonce);
}

void MiseAJour::installerMiseAJour(const AnnonceMiseAJour& annonce) {
    // Only the installer's own folder replaces itself, and only when all of it is the user's to
    // move: checked before any byte is downloaded. A shared prefix, a package, a build tree are
    // never moved or deleted.
    const auto dossier = EmplacementProgramme::dossierInstallation(m_parametres.executable, m_parametres.identifiant);
    const QString bloque = dossier ? endroitBloque(*dossier) : QFileInfo(m_parametres.executable).absolutePath();
    if (!bloque.isEmpty()) {
        refuserEmplacement(bloque);
        return;
    }
    if (!adresseReseauAcceptable(QUrl(annonce.adresse, QUrl::StrictMode)))
        return;

    m_enCours = true;
    annoncer(traduire("Téléchargement de la mise à jour. Veuillez patienter, corvelune vous préviendra."));
    m_installation = new InstallationMiseAJour(this);
    m_installation->delaiEssaiMs = m_parametres.delaiEssaiMs;
    const QString ancienne = *dossier;
    const QString version = annonce.version;
    m_installation->demarrer(annonce, ancienne, m_parametres.identifiant, m_parametres.delaiInactiviteMs,
                             [this, ancienne, version](InstallationMiseAJour::Issue issue) {
                                 m_installation->deleteLater();
                                 m_enCours = false;
                                 if (!issue.reussie()) {
                                     informer(traduire("Mise à jour non installée"), issue.message);
                                     return;
                                 }
                                 installerEtRelancer(ancienne, issue.nouvelle, issue.temporaire, version);
                             });
}

void MiseAJour::refuserEmplacement(const QString& endroit) {
    informer(traduire("Installation impossible"),
             traduire("corvelune ne peut pas se remplacer à cet endroit : %@. Placez corvelune dans votre dossier "
                      "Applications, puis réessayez.",
                      {QDir::toNativeSeparators(endroit)}));
}

void MiseAJour::installerEtRelancer(const QString& ancienne, const QString& nouvelle, const QString& temporaire,
                                    const QString& version) {
    // The folder may have changed during the download: what the swap moves is checked again.
    if (const QString bloque = endroitBloque(ancienne); !bloque.isEmpty()) {
        QDir(temporaire).removeRecursively();
        refuserEmplacement(bloque);
        return;
    }
    const QString script = temporaire + QStringLiteral("/installer.sh");
    QSaveFile fichier(script);
    bool pret = fichier.open(QIODevice::WriteOnly);
    if (pret) {
        fichier.write(ScriptInstallation::texte(pid, ancienne, nouvelle, temporaire).toUtf8());
        fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        pret = fichier.commit();
    }
    if (!pret || !lancerScript || !lancerScript(script)) {
        QDir(temporaire).removeRecursively();
        informer(traduire("Mise à jour non installée"), traduire("L’installation n’a pas pu démarrer."));
        return;
    }
    informer(traduire("Mise à jour prête"),
             traduire("corvelune %@ est téléchargé et vérifié. corvelune va se fermer, puis se rouvrir tout seul dans "
                      "sa nouvelle version.",
                      {version}));
    if (quitter)
        quitter();
}

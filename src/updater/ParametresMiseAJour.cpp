/*
 * Builds the updater's settings: pourServeur derives both addresses from one server base, and
 * parDefaut adds the build's key and identifier, the running program's path and the flags the
 * install script passes on restart.
 */
#include "updater/ParametresMiseAJour.h"

#include "platform/AdresseReseau.h"
#include "updater/ScriptInstallation.h"

#include <QCoreApplication>
#include <QUrl>

ParametresMiseAJour ParametresMiseAJour::pourServeur(const QString& serveur) {
    ParametresMiseAJour parametres;
    QString base = serveur.trimmed();
    // Strips each trailing slash, so the appended path never begins with two.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl adresse(base, QUrl::StrictMode);
    // Both addresses stay empty here, which makes configure() false.
    if (base.isEmpty() || !adresseReseauAcceptable(adresse))
        return parametres;
    // Keeps the base's own path, unlike the download prefix: with a base path of "/x", the notice
    // is at "/x/api/mise-a-jour-2" but archives are under "/telechargement/".
    parametres.adresseAnnonce = base + QStringLiteral("/api/mise-a-jour-2");
    // The archives come from the same server, whatever path its base address has.
    parametres.prefixeTelechargement =
        adresse.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            .toString() +
        QStringLiteral("/telechargement/");
    return parametres;
}

ParametresMiseAJour ParametresMiseAJour::parDefaut() {
    ParametresMiseAJour parametres = pourServeur(QStringLiteral(CORVELUNE_ADRESSE_SERVEUR_MAJ));
    parametres.cleAnnonce = QStringLiteral(CORVELUNE_CLE_ANNONCE);
    parametres.identifiant = QStringLiteral(CORVELUNE_IDENTIFIANT);
    parametres.executable = QCoreApplication::applicationFilePath();
    // Needs the QCoreApplication to exist already, as does the program's path above.
    const QStringList arguments = QCoreApplication::arguments();
    parametres.nouvelleNonDemarree = arguments.contains(QLatin1String(ScriptInstallation::kArgumentNonDemarree));
    parametres.nouvelleNonInstallee = arguments.contains(QLatin1String(ScriptInstallation::kArgumentNonInstallee));
    return parametres;
}

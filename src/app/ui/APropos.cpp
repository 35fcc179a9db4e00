/*
 * Shows the About dialog, runs the action picked from its follow-up list, and opens the bundled
 * tools' licence text. The configuration and update actions are callbacks supplied by the caller,
 * while the licence action is handled here. That one goes from compiled-in resource to file on
 * disk to viewer, and a failure to read or copy ends in a message instead of an opened file.
 */
#include "app/ui/APropos.h"

#include "app/Traduction.h"
#include "app/VersionProgramme.h"
#include "platform/Dialogues.h"
#include "platform/Dossiers.h"
#include "platform/Espace.h"
#include "platform/Ressources.h"

#include <QFile>
#include <QSaveFile>

namespace {
void appeler(const std::function<void()>& f) {
    if (f)
        f();
}
} // namespace

void showAbout(const OperationsAPropos& o) {
    const QString titre = traduire("corvelune — version %@", {versionProgramme()});
    const QString description = traduire(
        "corvelune réunit le Navigateur de sites, une calculatrice\nclassique et scientifique, un téléchargeur de "
        "vidéos, le\nprogramme TV, la radio, les podcasts et un lecteur de documents.\n\nLe téléchargeur utilise "
        "deux logiciels libres intégrés :\nyt-dlp (domaine public) et FFmpeg (licence GPL).\n\nLes sites s'ouvrent "
        "dans votre navigateur par défaut.\n\nFermez l'application avant de modifier le fichier de configuration\nà "
        "la main, sinon vos changements seront écrasés à la prochaine\nsauvegarde.");
    const int bouton = Dialogues::courant().alerte(titre, description, {traduire("Actions…"), traduire("Fermer")}, 1);
    // Button 0 is "Actions…"; any other result ends here, before the second list is built.
    if (bouton != 0)
        return;

    // Paired by position with the labels below: a new action needs its label at the same index.
    // The last slot is empty, so picking "Fermer" (index 5) passes the range check and appeler
    // skips it.
    const std::function<void()> actions[] = {o.importerConfiguration,      o.afficherFichierConfiguration,
                                             o.ouvrirFichierConfiguration, [] { lireLicencesOutils(); },
                                             o.rechercherMisesAJour,       {}};
    const QStringList libelles{
        traduire("Importer une configuration"),         traduire("Afficher le fichier de configuration dans le Finder"),
        traduire("Ouvrir le fichier de configuration"), traduire("Lire les licences des outils intégrés"),
        traduire("Rechercher les mises à jour"),        traduire("Fermer"),
    };
    const auto choix = Dialogues::courant().choisir(traduire("À propos de corvelune — actions"), libelles, 0);
    if (choix && *choix >= 0 && *choix < libelles.size())
        appeler(actions[*choix]);
}

void lireLicencesOutils() {
    QFile source(Ressources::chemin(QStringLiteral("LICENCES-OUTILS.txt")));
    if (!source.open(QIODevice::ReadOnly)) {
        // "OK" stays as is in every language.
        Dialogues::courant().alerte(traduire("Licences des outils"),
                                    traduire("Cette version ne contient pas d’outils intégrés."),
                                    {QStringLiteral("OK")}, 0);
        return;
    }
    // The default viewer needs a real file: the notes are copied into the program folder.
    const QString chemin = Dossiers::programme() + QStringLiteral("/LICENCES-OUTILS.txt");
    // QSaveFile replaces the target only on commit, so a failed copy leaves an earlier one intact.
    QSaveFile copie(chemin);
    const QByteArray contenu = source.readAll();
    // The order matters: a short write, say 500 of 800 bytes, stops the chain before commit and
    // the partial text is discarded.
    if (!copie.open(QIODevice::WriteOnly) || copie.write(contenu) != contenu.size() || !copie.commit()) {
        Dialogues::courant().informer(traduire("Licences des outils"),
                                      traduire("Les licences n’ont pas pu être copiées dans le dossier de "
                                               "corvelune."));
        return;
    }
    Espace::courant().ouvrirFichier(chemin);
}

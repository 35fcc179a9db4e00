/*
 * Brings another settings file into the running program, either by adding its sites to the current
 * list or by replacing the whole configuration, and shows or opens the program's own settings
 * file. Both imports start from the same decoded Configuration, with its sites passed through
 * sitesCandidats. Replacement puts the imported settings into Reglages before asking for their
 * password, so from that point every early exit has to go through remettre, which puts back
 * memory, file and lists. The user is told of success only after sauvegarderConfiguration has
 * succeeded.
 */
#include "settings/ImportConfiguration.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "platform/EcritureFichier.h"
#include "platform/Espace.h"
#include "settings/AdresseWeb.h"
#include "settings/Coffre.h"
#include "settings/Reglages.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ImportConfiguration {
namespace {
// The settings file as it is on disk, put back when a replacement is given up: the password
// check may already have rewritten it (an older file migrated while it is opened).
class InstantaneFichier {
public:
    // Takes the copy at construction, so the object must be created before anything that may write
    // the file. Existence is recorded apart from the content, because an absent file and an empty
    // one are restored differently.
    explicit InstantaneFichier(QString chemin) : m_chemin(std::move(chemin)) {
        QFile fichier(m_chemin);
        m_existait = fichier.exists();
        if (m_existait && fichier.open(QIODevice::ReadOnly))
            m_contenu = fichier.readAll();
    }

    // Brings the disk back to the recorded state: a file that did not exist then is removed if it
    // has appeared since, and one that did exist gets its old bytes back.
    void restaurer() const {
        QFile actuel(m_chemin);
        if (!m_existait) {
            if (actuel.exists())
                actuel.remove();
            return;
        }
        // Identical content is left alone, so giving up before anything was written causes no
        // write to the settings file.
        if (actuel.open(QIODevice::ReadOnly) && actuel.readAll() == m_contenu)
            return;
        actuel.close();
        EcritureFichier::remplacer(m_chemin, m_contenu, EcritureFichier::Droits::Prives);
    }

private:
    QString m_chemin;
    bool m_existait = false;
    QByteArray m_contenu;
};
} // namespace

// Keeps the sites whose address can be normalized, in file order and with the normalized address.
// When two entries normalize to the same address, the first one wins along with its name: "Radio"
// then "Ma radio" at one address leaves just "Radio".
QList<Site> sitesCandidats(const Configuration& configuration) {
    QList<Site> candidats;
    QSet<QString> vues;
    for (const Site& site : configuration.sites) {
        const auto adresse = normaliserAdresse(site.url);
        if (!adresse || vues.contains(*adresse))
            continue;
        vues.insert(*adresse);
        candidats.append(Site{site.name, *adresse});
    }
    return candidats;
}

void importerConfiguration(const ContexteSites& contexte) {
    const auto chemin = contexte.reglages.choisirFichier(traduire("Choisissez le fichier config.json à importer"));
    if (!chemin || chemin->isEmpty())
        return;
    const auto importee = lireConfiguration(*chemin);
    if (!importee) {
        informer(traduire("Import impossible"),
                 traduire("Ce fichier n'est pas un fichier de configuration lisible.\n%@", {*chemin}));
        return;
    }
    // This count is taken before comparison with the user's own list, so the menu may announce
    // more than is added: with 10 usable sites of which 4 are already present, the menu says 10
    // and the final message 6.
    const QList<Site> candidats = sitesCandidats(*importee);
    const QStringList lignes{
        traduire("Ajouter seulement les sites à ma liste (%@ site(s))", {QString::number(candidats.size())}),
        traduire("Tout remplacer : sites, mot de passe et clé de récupération")};
    const auto choix = Dialogues::courant().choisir(traduire("Importer une configuration"), lignes, 0);
    // Cancelling the menu ends here, before any setting has been touched.
    if (!choix)
        return;
    if (*choix == 0)
        ajouterSitesImportes(contexte, candidats);
    else if (*choix == 1)
        remplacerConfiguration(contexte, *importee);
}

void ajouterSitesImportes(const ContexteSites& contexte, const QList<Site>& candidats) {
    if (candidats.isEmpty()) {
        informer(traduire("Rien à importer"), traduire("Ce fichier ne contient aucune adresse exploitable."));
        return;
    }
    Reglages& reglages = contexte.reglages;
    // The additions go into a copy, so a refused save leaves this function without having altered
    // reglages.config, and the lists are not reloaded.
    Configuration copie = reglages.config;
    const QList<Site> nouveaux = sitesNouveaux(copie.sites, candidats);
    if (nouveaux.isEmpty()) {
        informer(traduire("Rien à importer"), traduire("Tous ces sites sont déjà dans votre liste."));
        return;
    }
    copie.sites.append(nouveaux);
    if (!reglages.sauvegarderConfiguration(copie))
        return;
    contexte.recharger();
    const QString nombre = QString::number(nouveaux.size());
    contexte.statut(traduire("%@ site(s) importé(s).", {nombre}));
    informer(traduire("Import terminé"),
             traduire("%@ site(s) ajouté(s).\nTon mot de passe et ta clé de récupération n'ont pas changé.", {nombre}));
}

void remplacerConfiguration(const ContexteSites& contexte, const Configuration& importee) {
    Reglages& reglages = contexte.reglages;
    // Checked before the confirmation: a file with neither a password nor the choice to go without
    // one cannot settle how the program is opened. Its sites can still be added through the other
    // menu entry.
    if (!importee.choixMotDePasseFait()) {
        informer(traduire("Remplacement impossible"),
                 traduire("Ce fichier ne contient pas de mot de passe exploitable.\nTu peux quand même en importer "
                          "seulement les sites."));
        return;
    }
    const auto refuserCoffre = [] {
        informer(traduire("Import impossible"),
                 traduire("Les listes protégées de ce fichier ne peuvent pas être ouvertes. Rien n'a été modifié."));
    };
    // Sealed lists without a password to open them (or a file marked to ask the question again)
    // were changed outside the program: adopting them would silently lose the sealed sites.
    if (importee.configurationAlteree()) {
        refuserCoffre();
        return;
    }
    // clang-format off
    if (!confirmer(traduire("Tout remplacer ?"),
                   traduire("Tes %@ site(s), ton mot de passe et ta clé de récupération actuels seront remplacés par ceux du fichier importé. C'est sans retour.",
                            {QString::number(reglages.config.sites.size())}),
                   traduire("Remplacer")))
        return;
    // clang-format on

    const Configuration ancienne = reglages.config;
    // The key and the remembered password belong to the current configuration. They are saved with
    // it because the steps below replace all three, and restoring the settings without their key
    // would leave them mismatched.
    const std::optional<CleCoffre> ancienneCle = reglages.cleCoffre;
    const std::optional<QString> ancienMotDePasse = reglages.lastPassword;
    const InstantaneFichier fichier(reglages.cheminFichier());
    // Undoes the replacement. Memory and file are put back before recharger, so that the lists are
    // rebuilt from the restored settings and not from the imported ones.
    const auto remettre = [&] {
        reglages.config = ancienne;
        reglages.cleCoffre = ancienneCle;
        reglages.lastPassword = ancienMotDePasse;
        fichier.restaurer();
        contexte.recharger();
    };

    if (contexte.viderMesSites)
        contexte.viderMesSites();
    reglages.config = importee;
    // The replacement settles the password question: a flag left set would make the next launch
    // take the sealed file for one changed outside the program.
    reglages.config.reposer_question = false;
    // The old key belongs to the previous vault. Clearing it means that a key found after the
    // prompt was obtained for the imported settings.
    reglages.cleCoffre.reset();
    if (!reglages.demanderMotDePasse(traduire("Mot de passe de la configuration importée"))) {
        remettre();
        informer(traduire("Import annulé"), traduire("Rien n'a été modifié."));
        return;
    }

    // The candidate built from the file itself: its sealed lists opened with the key the
    // password gave, whatever the prompt left in memory.
    Configuration copie = reglages.config;
    // The lists are opened from importee, which nothing here modifies. A missing key and a vault
    // that does not open both end up as an empty contenu, and so in the same rollback and refusal.
    if (importee.coffrePresent()) {
        const auto contenu = reglages.cleCoffre ? ouvrirContenuCoffre(importee, *reglages.cleCoffre) : std::nullopt;
        if (!contenu) {
            remettre();
            refuserCoffre();
            return;
        }
        copie.sites = contenu->first;
        copie.contacts = contenu->second;
        // Once the lists are in plain form in the copy, the sealed texts are cleared so that it
        // does not carry the same data twice.
        copie.coffre.clear();
        copie.coffre_contacts.clear();
    }
    // This comes after the vault is opened, so sealed sites get the same normalization and
    // duplicate removal as plain ones. Contacts are taken as they are.
    copie.sites = sitesCandidats(copie);

    std::optional<QString> cleRecuperation;
    // A password without a recovery hash gets a new recovery key before the save. A configuration
    // without a password skips this step, and an existing recovery hash is kept.
    if (copie.recovery_hash.isEmpty() && copie.motDePasseDefini()) {
        cleRecuperation = nouvelleRecuperation(copie, reglages.cleCoffre);
        if (!cleRecuperation) {
            remettre();
            informer(traduire("Import annulé"), traduire("Rien n'a été modifié."));
            return;
        }
    }

    // Last point where the replacement can be given up; beyond it the snapshot is no longer used.
    if (!reglages.sauvegarderConfiguration(copie)) {
        remettre();
        return;
    }
    reglages.renforcerHachage();
    contexte.recharger();
    // The new recovery key is shown only after the save, so the user is never handed a key for a
    // configuration that was rolled back.
    if (cleRecuperation)
        reglages.afficherCleRecuperation(*cleRecuperation);
    contexte.statut(traduire("Configuration importée."));
    informer(traduire("Import terminé"),
             traduire("%@ site(s) importé(s).\nTon mot de passe est maintenant celui de la configuration importée.",
                      {QString::number(reglages.config.sites.size())}));
}

namespace {
// The settings file's path, or nothing (the user told) when it has not been written yet.
std::optional<QString> fichierConfigurationExistant(const ContexteSites& contexte) {
    // The path is looked up at each call, and the user is told here when the file is absent, so
    // both callers below can simply stop on an empty result.
    const QString chemin = contexte.reglages.cheminFichier();
    if (QFileInfo::exists(chemin))
        return chemin;
    informer(traduire("Fichier introuvable"),
             traduire("Le fichier de configuration n'existe pas encore.\n%@", {chemin}));
    return std::nullopt;
}
} // namespace

void afficherFichierConfiguration(const ContexteSites& contexte) {
    if (const auto chemin = fichierConfigurationExistant(contexte))
        Espace::courant().reveler(*chemin);
}

void ouvrirFichierConfiguration(const ContexteSites& contexte) {
    const auto chemin = fichierConfigurationExistant(contexte);
    if (!chemin)
        return;
    // A failure to open is reported with another way to reach the file, which
    // afficherFichierConfiguration provides.
    if (!Espace::courant().ouvrirFichier(*chemin)) {
        // clang-format off
        informer(traduire("Ouverture impossible"),
                 traduire("Aucune application n'est associée aux fichiers JSON sur ce Mac.\nUtilise « Afficher le fichier dans le Finder », puis Ouvrir avec."));
        // clang-format on
    }
}
} // namespace ImportConfiguration

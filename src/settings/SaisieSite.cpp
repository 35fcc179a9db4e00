/*
 * Asks for a name and an address in two modal prompts, checks them, then saves once. The settings
 * can change while a prompt is open, so the index is checked before and after the prompts, and
 * duplicates are looked for in the list as it stands afterwards. `erreur.message` links the
 * checks: once it holds a text, later checks are skipped and nothing is saved.
 */
#include "settings/SaisieSite.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "settings/AdresseWeb.h"
#include "settings/Reglages.h"
#include "settings/SitesProposes.h"

namespace SaisieSite {

void saisirSite(const ContexteSites& contexte, std::optional<int> index) {
    Reglages& reglages = contexte.reglages;
    if (index && (*index < 0 || *index >= reglages.config.sites.size()))
        return;
    const bool edition = index.has_value();
    // A copy, not a reference: it still prefills the second prompt if the list changes during the
    // first. It is blank when adding.
    const Site ancien = edition ? reglages.config.sites.at(*index) : Site{};

    const auto nomTape = demanderTexte(edition ? traduire("Nom du site") : traduire("Nom du nouveau site"), QString(),
                                       false, ancien.name);
    if (!nomTape)
        return;
    const QString nom = nomTape->trimmed();
    if (nom.isEmpty()) {
        informer(traduire("Nom vide"), traduire("Donnez un nom au site."));
        return;
    }

    const auto adresseTapee = demanderTexte(edition ? traduire("Adresse du site") : traduire("Adresse du nouveau site"),
                                            traduire("Exemple : %@", {QString::fromUtf8(kExemple)}), false, ancien.url);
    if (!adresseTapee)
        return;

    // The prompts are modal: read the lists again, they may have changed meanwhile.
    const QList<Site>& sites = reglages.config.sites;
    // Protects the indexed write below: index 4 is valid with five sites, but no longer if one was
    // removed during a prompt.
    if (edition && *index >= sites.size())
        return;
    AppError erreur;
    const auto adresse = normaliserAdresse(*adresseTapee, &erreur);
    if (adresse) {
        for (int i = 0; i < sites.size() && erreur.message.isEmpty(); ++i) {
            // Compares the normalised address, not the typed text. Skipping the edited entry lets
            // a site be renamed while keeping its address.
            if ((!edition || i != *index) && sites[i].url == *adresse)
                erreur.message = traduire("Ce site est déjà enregistré.");
        }
        // Without a suggested list (null pointer) this check is skipped.
        if (erreur.message.isEmpty() && contexte.proposes) {
            for (const Site& propose : contexte.proposes->sites()) {
                if (propose.url == *adresse) {
                    erreur.message = traduire("Ce site fait déjà partie des sites proposés.");
                    break;
                }
            }
        }
    }
    if (!adresse || !erreur.message.isEmpty()) {
        informer(edition ? traduire("Modification impossible") : traduire("Ajout impossible"), erreur.message);
        return;
    }

    Configuration copie = reglages.config;
    const Site site{nom, *adresse};
    if (edition)
        copie.sites[*index] = site;
    else
        copie.sites.append(site);
    if (!reglages.sauvegarderConfiguration(copie))
        return;
    contexte.recharger();
    contexte.statut(edition ? traduire("Site modifié : %@.", {nom}) : traduire("Site ajouté : %@.", {nom}));
}

} // namespace SaisieSite

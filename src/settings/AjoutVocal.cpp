/*
 * Takes a name and address from the spoken conversation, normalises the address and looks for the
 * same text among the saved sites. A refusal is both spoken and shown, with the dictated text
 * repeated so the user sees what was understood. An accepted site is saved first, and only then
 * reloaded and announced.
 */
#include "settings/AjoutVocal.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "settings/AdresseWeb.h"
#include "settings/Reglages.h"

namespace AjoutVocal {

void addSiteByVoice(const ContexteSites& contexte, const Conversation& demanderSite,
                    const std::function<void(const QString&)>& dire) {
    const auto site = demanderSite([](const QString& titre, const QString& texte) { informer(titre, texte); });
    if (!site)
        return;
    const auto& [nom, dicte] = *site;
    Reglages& reglages = contexte.reglages;
    AppError erreur;
    const auto adresse = normaliserAdresse(dicte, &erreur);
    if (adresse) {
        for (const Site& existant : reglages.config.sites) {
            if (existant.url == *adresse) {
                erreur.message = traduire("Ce site est déjà enregistré.");
                break;
            }
        }
    }
    if (!adresse || !erreur.message.isEmpty()) {
        dire(traduire("L'adresse dictée n'est pas valide. L'ajout est annulé."));
        informer(traduire("Ajout vocal impossible"),
                 traduire("%@\n\nAdresse comprise : %@\nTu peux ajouter le site au clavier avec Commande N.",
                          {erreur.message, dicte}));
        return;
    }
    // The site is added to a copy; when the save reports failure, nothing is reloaded or
    // announced.
    Configuration copie = reglages.config;
    copie.sites.append(Site{nom, *adresse});
    if (!reglages.sauvegarderConfiguration(copie))
        return;
    contexte.recharger();
    const QString texte = traduire("Site ajouté : %@.", {nom});
    contexte.statut(texte);
    dire(texte);
}

} // namespace AjoutVocal

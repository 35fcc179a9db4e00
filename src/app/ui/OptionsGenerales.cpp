#include "app/ui/OptionsGenerales.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dialogues.h"

namespace {
void appeler(const std::function<void()>& f) {
    if (f)
        f();
}

// The four site rows open the site browser and act only when its window really came up.
std::function<void()> dansNavigateur(const OperationsOptionsGenerales& o, std::function<void()> action) {
    return [ouvrir = o.ouvrirNavigateur, visible = o.navigateurVisible, action = std::move(action)] {
        appeler(ouvrir);
        if (visible && visible())
            appeler(action);
    };
}
} // namespace

QList<LigneOption> lignesOptionsGenerales(const OperationsOptionsGenerales& o) {
    QList<LigneOption> lignes{
        {traduire("Sites : ajouter un site"), dansNavigateur(o, o.saisirSite)},
        {traduire("Sites : ajouter un site vocalement"), dansNavigateur(o, o.ajouterSiteVocalement)},
        {traduire("Sites : importer les favoris d’un navigateur"), dansNavigateur(o, o.importerFavoris)},
        {traduire("Sites : mettre à jour les sites proposés"), dansNavigateur(o, o.mettreAJourSitesProposes)},
        {traduire("Tester le micro et la dictée"), o.testerMicro},
    };
    if (o.optionsMotDePasse)
        lignes += o.optionsMotDePasse();
    lignes += {
        {traduire("Réinitialiser les préférences"), o.reinitialiserPreferences},
        // Always carries the English word, so a user lost in a foreign language finds it.
        {traduire("Langue") + QStringLiteral(" — Language"),
         o.changerLangue ? o.changerLangue : [] { changerLangue(); }},
        {traduire("Rechercher les mises à jour de corvelune"), o.rechercherMisesAJour},
        {traduire("Quitter corvelune"), o.quitter},
    };
    return lignes;
}

void optionsGenerales(const OperationsOptionsGenerales& o) {
    const QList<LigneOption> lignes = lignesOptionsGenerales(o);
    QStringList libelles;
    for (const LigneOption& ligne : lignes)
        libelles << ligne.libelle;
    const auto choix = Dialogues::courant().choisir(traduire("Options de corvelune"), libelles, 0);
    if (!choix || *choix < 0 || *choix >= lignes.size()) {
        appeler(o.afficherAccueil);
        return;
    }
    appeler(lignes.at(*choix).action);
    // Quitting: the quit path is under way, nothing is shown again.
    if (*choix == lignes.size() - 1)
        return;
    // Back home unless the action left the user in a window of its own (or home stayed visible).
    if (!(o.fenetreDeDestinationVisible && o.fenetreDeDestinationVisible()))
        appeler(o.afficherAccueil);
}

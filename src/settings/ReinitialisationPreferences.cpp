/*
 * Resets the preference groups the user ticked. Nothing is changed until the checklist, the
 * confirmation and, when a group of the settings file is ticked, the password have all been
 * passed. Then user-defaults keys and hooks are handled group by group, while changes to the
 * settings file gather in a copy of the configuration. That copy is saved last, so the two kinds
 * of storage are not reset as one transaction.
 */
#include "settings/ReinitialisationPreferences.h"

#include "app/Alertes.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"
#include "settings/RegistreReinitialisation.h"
#include "settings/Reglages.h"

#include <QSettings>

ReinitialisationPreferences::ReinitialisationPreferences(ContexteSites contexte, bool contactsActif)
    : m_contexte(std::move(contexte)), m_contactsActif(contactsActif) {}

// Groups without user-defaults keys, such as mesSites or motDePasse, get an empty list, so the
// removal loop in executer() does nothing for them.
QStringList ReinitialisationPreferences::cles(PreferenceCorvelune groupe) {
    switch (groupe) {
    case PreferenceCorvelune::calculatrice:
        return {QStringLiteral("calculatrice.mode"), QStringLiteral("calculatrice.angle")};
    case PreferenceCorvelune::telechargeur:
        return {QStringLiteral("video.format")};
    case PreferenceCorvelune::programmeTV:
        return {QStringLiteral("tv.box"), QStringLiteral("tv.choix")};
    case PreferenceCorvelune::radio:
        return {QStringLiteral("radio.volume")};
    case PreferenceCorvelune::favorisRadio:
        return {QStringLiteral("radio.favoris")};
    default:
        return {};
    }
}

void ReinitialisationPreferences::executer() {
    // An unset `choisir` gives nothing and ends like a cancelled checklist; so does a list with no
    // group ticked.
    const auto choix = choisir ? choisir(preferencesDisponibles(m_contactsActif)) : std::nullopt;
    if (!choix || choix->isEmpty()) {
        m_contexte.statut(traduire("Réinitialisation annulée."));
        return;
    }
    QStringList lignes;
    bool fichier = false;
    for (const PreferenceCorvelune groupe : *choix) {
        lignes << QStringLiteral("• ") + libelle(groupe);
        // One such group is enough to require both the password and the save further down.
        fichier = fichier || dansFichierReglages(groupe);
    }
    // Counts groups, not keys: calculatrice with radio shows 2, though three keys are removed.
    const QString nombre = QString::number(choix->size());
    if (!confirmer(traduire("Réinitialiser %@ préférence(s) ?", {nombre}),
                   traduire("%@\n\nC’est sans retour.", {lignes.join(QLatin1Char('\n'))}), traduire("Réinitialiser"))) {
        m_contexte.statut(traduire("Réinitialisation annulée."));
        return;
    }
    Reglages& reglages = m_contexte.reglages;
    // Must stay ahead of the first removal, since removed keys cannot be restored. A refusal
    // leaves every preference as it was.
    if (fichier && !reglages.demanderMotDePasse(traduire("Confirmez votre mot de passe")))
        return;

    if (ouvrirAccueil)
        ouvrirAccueil();

    // Taken after the dialogs so that it starts from the settings as they are now;
    // `reglages.config` itself is not edited here.
    Configuration copie = reglages.config;
    bool motDePasse = false;
    {
        const auto reglagesUtilisateur = Dossiers::reglages();
        for (const PreferenceCorvelune groupe : *choix) {
            switch (groupe) {
            case PreferenceCorvelune::motDePasse:
                motDePasse = true;
                copie.oublierMotDePasse();
                copie.require_password_on_startup = true;
                copie.sans_mot_de_passe = false;
                copie.reposer_question = true;
                break;
            case PreferenceCorvelune::mesSites:
                copie.sites.clear();
                break;
            case PreferenceCorvelune::mesContacts:
                copie.contacts.clear();
                break;
            default:
                break;
            }
            for (const QString& cle : cles(groupe))
                reglagesUtilisateur->remove(cle);
            RegistreReinitialisation::effacer(groupe);
        }
        // Once for all groups: the hooks' own QSettings already see these removals.
        reglagesUtilisateur->sync();
    }

    if (fichier) {
        // The groups outside the settings file are already gone; a failed save keeps the file's
        // groups and shows only its own alert.
        if (!reglages.sauvegarderConfiguration(copie))
            return;
        // Only once the save has succeeded: after a failed one the old password still applies.
        if (motDePasse)
            reglages.lastPassword.reset();
        m_contexte.recharger();
    }

    if (afficherAccueil)
        afficherAccueil();
    m_contexte.statut(traduire("Préférences réinitialisées."));
    const QString suite =
        motDePasse ? traduire("\n\nAu prochain lancement, corvelune vous demandera si vous voulez un mot de passe.")
                   : QString();
    informer(traduire("Préférences réinitialisées"), traduire("%@ préférence(s) remise(s) à zéro.%@", {nombre, suite}));
}

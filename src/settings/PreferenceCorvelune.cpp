/*
 * Gives each group of the preferences reset its translated label, lists the groups on offer in the
 * order of the enum, and tells which ones live in the settings file.
 */
#include "settings/PreferenceCorvelune.h"

#include "app/Traduction.h"

QString libelle(PreferenceCorvelune preference) {
    // There is no default case, so a compiler that checks switches over enums can point out a
    // group added without a label.
    switch (preference) {
    case PreferenceCorvelune::motDePasse:
        return traduire("Mot de passe et clé de récupération (la question mot de passe ou non sera reposée au "
                        "prochain lancement)");
    case PreferenceCorvelune::mesSites:
        return traduire("Mes sites (la liste sera vidée ; les sites proposés restent)");
    case PreferenceCorvelune::mesContacts:
        return traduire("Mes contacts (l’annuaire sera vidé)");
    case PreferenceCorvelune::calculatrice:
        return traduire("Calculatrice : mode classique ou scientifique, degrés ou radians");
    case PreferenceCorvelune::telechargeur:
        return traduire("Téléchargeur de vidéos : dernier format choisi");
    case PreferenceCorvelune::programmeTV:
        return traduire("Programme TV : TNT ou fournisseur internet (la question sera reposée)");
    case PreferenceCorvelune::radio:
        return traduire("Radio : volume et listes de radios enregistrées");
    case PreferenceCorvelune::favorisRadio:
        return traduire("Radio : favoris");
    case PreferenceCorvelune::podcasts:
        return traduire("Podcasts : podcasts suivis, endroits où vous en étiez, vitesse de lecture");
    case PreferenceCorvelune::pleinEcran:
        return traduire("Plein écran");
    }
    // Reached only by a value outside the enum, such as a cast integer; the label is then a null
    // string.
    return {};
}

QList<PreferenceCorvelune> preferencesDisponibles(bool contactsActif) {
    QList<PreferenceCorvelune> liste;
    // Walks the enum by its integer values, which run without gaps from motDePasse (0) to
    // pleinEcran (9). A group added after pleinEcran would be left out until this bound is moved.
    for (int i = int(PreferenceCorvelune::motDePasse); i <= int(PreferenceCorvelune::pleinEcran); ++i) {
        const auto preference = PreferenceCorvelune(i);
        if (preference != PreferenceCorvelune::mesContacts || contactsActif)
            liste.append(preference);
    }
    return liste;
}

bool dansFichierReglages(PreferenceCorvelune preference) {
    return preference == PreferenceCorvelune::motDePasse || preference == PreferenceCorvelune::mesSites ||
           preference == PreferenceCorvelune::mesContacts;
}

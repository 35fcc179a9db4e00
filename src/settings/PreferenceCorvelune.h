#pragma once

#include <QList>
#include <QString>

// The groups of settings the preferences reset can put back to their initial state, in the
// order they are listed and erased.
enum class PreferenceCorvelune {
    motDePasse,
    mesSites,
    mesContacts,
    calculatrice,
    telechargeur,
    programmeTV,
    radio,
    favorisRadio,
    podcasts,
    pleinEcran,
};

// The label shown in the checklist and in the confirmation (translated).
QString libelle(PreferenceCorvelune preference);
// Every group in order; without "Mes contacts" when the Contacts tool is not built in.
QList<PreferenceCorvelune> preferencesDisponibles(bool contactsActif);
// The groups kept in the settings file (they need the password and a save).
bool dansFichierReglages(PreferenceCorvelune preference);

#pragma once

#include "settings/ContexteSites.h"
#include "settings/PreferenceCorvelune.h"

#include <QList>

#include <functional>
#include <optional>

// The preferences reset: the user ticks groups in a checklist, confirms, gives the password when
// a group of the settings file is among them, and each group is put back to its initial state
// (user-defaults keys removed, the tool's registered hook run, the settings file saved once).
//
//     ReinitialisationPreferences reset(contexte);
//     reset.choisir = [] { return ChoixReinitialisation(…).executer(); };
//     reset.ouvrirAccueil = …; reset.afficherAccueil = …;
//     reset.executer();
class ReinitialisationPreferences {
public:
    explicit ReinitialisationPreferences(ContexteSites contexte, bool contactsActif = false);

    // The checklist: the ticked groups in list order, or nothing when cancelled.
    std::function<std::optional<QList<PreferenceCorvelune>>(const QList<PreferenceCorvelune>&)> choisir;
    // Hides every tool window and shows the home window; then shows and announces it again.
    std::function<void()> ouvrirAccueil;
    std::function<void()> afficherAccueil;

    void executer();

    // The user-defaults keys of a group.
    static QStringList cles(PreferenceCorvelune groupe);

private:
    ContexteSites m_contexte;
    bool m_contactsActif;
};

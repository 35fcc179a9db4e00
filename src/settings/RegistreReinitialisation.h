#pragma once

#include "settings/PreferenceCorvelune.h"

#include <functional>

// Where each tool leaves what the preferences reset must do for its group beyond removing its
// user-defaults keys: drop its controller, clear its caches, leave full screen… A tool registers
// its hook when it comes into being; a group without a hook only loses its keys.
//
//     RegistreReinitialisation::enregistrer(PreferenceCorvelune::calculatrice, [app] { … });
//
// Main thread only. A hook should hold its owner weakly: it may outlive it.
namespace RegistreReinitialisation {
// Replaces the hook of this group (an empty function removes it).
void enregistrer(PreferenceCorvelune groupe, std::function<void()> crochet);
void retirer(PreferenceCorvelune groupe);
bool enregistre(PreferenceCorvelune groupe);
// Runs the group's hook, when there is one.
void effacer(PreferenceCorvelune groupe);
} // namespace RegistreReinitialisation

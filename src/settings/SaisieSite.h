#pragma once

#include "settings/ContexteSites.h"

#include <optional>

// Adding or editing one of the user's sites from the keyboard: a name prompt, an address prompt,
// the address rule, then the two duplicate checks ("Mes sites" but the edited site itself, and
// the suggested sites). Nothing is saved unless everything passed.
namespace SaisieSite {
// Example host shown in the address prompt.
inline constexpr char kExemple[] = "www.wikipedia.org";

// `index`: none adds a new site, an index edits that site of the settings.
void saisirSite(const ContexteSites& contexte, std::optional<int> index = std::nullopt);
} // namespace SaisieSite

#pragma once

#include "settings/ContexteSites.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// Adding a site by voice, once the spoken conversation has given a name and an address: the
// address rule, the duplicate check against "Mes sites" (a dictated site is not checked against
// the suggested sites), the save, and what the user sees and hears. The conversation and the
// voice come as functions: this library knows nothing of the speech engine.
namespace AjoutVocal {
using Signaler = std::function<void(const QString& titre, const QString& texte)>;
using Conversation = std::function<std::optional<std::pair<QString, QString>>(const Signaler& signaler)>;

void addSiteByVoice(const ContexteSites& contexte, const Conversation& demanderSite,
                    const std::function<void(const QString&)>& dire);
} // namespace AjoutVocal

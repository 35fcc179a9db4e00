#pragma once

// The one rule for web addresses of sites.
//   AppError erreur;
//   std::optional<QString> adresse = normaliserAdresse("  exemple.fr ", &erreur);
//   // → "https://exemple.fr"; on refusal nothing, and erreur.message is the sentence to show.
// The result is the user's own text, trimmed and prefixed with "https://" when it has no "://":
// letter case, trailing slash and percent-encoding are kept, so two sites are the same exactly
// when these texts are equal (memeSite in Site.h). Only the characters browsers leave unescaped
// in paths and queries (| [ ] { } ^ ") are written in their percent form. The host must be a DNS
// name or an IP literal: whatever this rule accepts, the open step can open.

#include "settings/AppError.h"

#include <QString>

#include <optional>

std::optional<QString> normaliserAdresse(const QString& texte, AppError* erreur = nullptr);

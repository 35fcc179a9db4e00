#pragma once

#include <QString>

#include <optional>

// The updater's working folder: made beside the install folder (same file system, so the swap
// is a rename), private, and never left behind.
namespace DossierTemporaire {
inline constexpr char kPrefixe[] = ".corvelune-mise-a-jour-";

// Removes the working folders an earlier attempt left in `parent` (real folders only).
void nettoyerRestes(const QString& parent);
// A new empty folder (0700) in `parent`; nothing when it cannot be made.
std::optional<QString> creer(const QString& parent);
} // namespace DossierTemporaire

#pragma once

#include <QString>

#include <optional>

// The session token's file, ".session-chat" in the program folder: the token's UTF-8 bytes alone,
// mode 0600 from its creation. Errors are never reported; the token is never logged or shown.
namespace TrousseauChat {
void enregistrerJeton(const QString& jeton);
// Trimmed; nothing when the file is missing, unreadable, not a regular file, over 4 KiB, a
// symbolic link, or blank.
std::optional<QString> lireJeton();
void effacerJeton();
QString chemin();
} // namespace TrousseauChat

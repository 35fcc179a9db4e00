#pragma once

#include <QString>

#include <functional>

// The copy that the exchange of the install folder by three renames (file systems without the
// one-step exchange) leaves under its passage name "<backup>.echange" when it is cut between two
// renames, or when undoing them fails. Left there, it would make the first rename of every later
// exchange fail.
namespace ResteEchange {
inline constexpr char kSuffixePassage[] = ".echange";

// The passage name of an exchange with the backup folder `sauvegarde`.
QString passage(const QString& sauvegarde);

// The copy left under the passage name of `sauvegarde` is removed when the install folder
// `installation` is whole (the program `identifiant` alone, with no copy there waiting to show
// that it starts), and put back in its place through `renommer` when the install folder is
// missing. Only a folder of the user's holding the program `identifiant` alone, in a parent that
// is no link, is touched, and never through a link; anything else of that name stays as it is.
// One lstat when there is nothing.
void reprendre(const QString& installation, const QString& sauvegarde, const QString& identifiant,
               const std::function<int(const char*, const char*)>& renommer);
} // namespace ResteEchange

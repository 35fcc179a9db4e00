#pragma once

#include <QString>

#include <optional>

// The link the user pasted, made absolute: white space and line ends around it dropped, "https://"
// put in front when it has no scheme; nothing when it holds a space, is not http or https, or has
// no host with a dot in it.
std::optional<QString> lienVideoValide(const QString& texte);

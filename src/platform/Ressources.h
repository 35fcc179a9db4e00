#pragma once

#include <QString>

namespace Ressources {
// Path of a shipped resource ("traductions/en/app.json"). Resources are compiled into the
// program; CORVELUNE_RESSOURCES names a folder that replaces them (tests use it).
QString chemin(const QString& relatif);
} // namespace Ressources

#pragma once

#include <QString>

// The running program's version ("1.0.0"), "0.0" when the build carries none.
QString versionProgramme();
// A version text as shown to the user: "0.0" for an empty one.
QString texteVersion(const QString& brute);

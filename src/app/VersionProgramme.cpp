/*
 * Gives the version set at build time through CORVELUNE_VERSION, trimmed, with a fallback for
 * blank text.
 */
#include "app/VersionProgramme.h"

#ifndef CORVELUNE_VERSION
#define CORVELUNE_VERSION ""
#endif

QString texteVersion(const QString& brute) {
    const QString version = brute.trimmed();
    return version.isEmpty() ? QStringLiteral("0.0") : version;
}

QString versionProgramme() {
    return texteVersion(QString::fromUtf8(CORVELUNE_VERSION));
}

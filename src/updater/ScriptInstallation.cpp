#include "updater/ScriptInstallation.h"

#include <QStringList>

namespace ScriptInstallation {

QString citer(const QString& chemin) {
    QString resultat = chemin;
    resultat.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + resultat + QLatin1Char('\'');
}

QString texte(qint64 pid, const QString& ancienne, const QString& nouvelle, const QString& temporaire) {
    const QStringList lignes{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.3; done").arg(pid),
        QStringLiteral("ANCIENNE=") + citer(ancienne),
        QStringLiteral("NOUVELLE=") + citer(nouvelle),
        QStringLiteral("rm -rf \"$ANCIENNE.ancienne-version\""),
        QStringLiteral("if mv \"$ANCIENNE\" \"$ANCIENNE.ancienne-version\"; then"),
        QStringLiteral("  if mv \"$NOUVELLE\" \"$ANCIENNE\"; then"),
        QStringLiteral("    rm -rf \"$ANCIENNE.ancienne-version\""),
        QStringLiteral("  else"),
        QStringLiteral("    mv \"$ANCIENNE.ancienne-version\" \"$ANCIENNE\""),
        QStringLiteral("  fi"),
        QStringLiteral("fi"),
        QStringLiteral("nohup \"$ANCIENNE/bin/corvelune\" >/dev/null 2>&1 &"),
        QStringLiteral("rm -rf ") + citer(temporaire),
    };
    return lignes.join(QLatin1Char('\n'));
}

} // namespace ScriptInstallation

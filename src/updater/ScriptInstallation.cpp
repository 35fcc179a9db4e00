#include "updater/ScriptInstallation.h"

#include <QStringList>

namespace ScriptInstallation {

QString citer(const QString& chemin) {
    QString resultat = chemin;
    resultat.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + resultat + QLatin1Char('\'');
}

QString texte(qint64 pid, const QString& ancienne, const QString& nouvelle, const QString& temporaire) {
    const QString nonDemarree = QString::fromLatin1(kArgumentNonDemarree);
    const QStringList lignes{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.3; done").arg(pid),
        QStringLiteral("ANCIENNE=") + citer(ancienne),
        QStringLiteral("NOUVELLE=") + citer(nouvelle),
        QStringLiteral("rm -rf \"$ANCIENNE.ancienne-version\""),
        QStringLiteral("if mv \"$ANCIENNE\" \"$ANCIENNE.ancienne-version\"; then"),
        QStringLiteral("  if mv \"$NOUVELLE\" \"$ANCIENNE\"; then"),
        QStringLiteral("    nohup \"$ANCIENNE/bin/corvelune\" >/dev/null 2>&1 &"),
        // The backup stays until the new program has shown that it starts.
        QStringLiteral("    PROGRAMME=$!"),
        QStringLiteral("    ESSAIS=0"),
        QStringLiteral("    while kill -0 \"$PROGRAMME\" 2>/dev/null && [ \"$ESSAIS\" -lt 34 ]; do"),
        QStringLiteral("      sleep 0.3; ESSAIS=$((ESSAIS + 1))"),
        QStringLiteral("    done"),
        QStringLiteral("    if kill -0 \"$PROGRAMME\" 2>/dev/null || wait \"$PROGRAMME\"; then"),
        QStringLiteral("      rm -rf \"$ANCIENNE.ancienne-version\""),
        QStringLiteral("    else"),
        QStringLiteral("      rm -rf \"$ANCIENNE\""),
        QStringLiteral("      mv \"$ANCIENNE.ancienne-version\" \"$ANCIENNE\""),
        QStringLiteral("      nohup \"$ANCIENNE/bin/corvelune\" ") + nonDemarree + QStringLiteral(" >/dev/null 2>&1 &"),
        QStringLiteral("    fi"),
        QStringLiteral("    rm -rf ") + citer(temporaire),
        QStringLiteral("    exit 0"),
        QStringLiteral("  fi"),
        QStringLiteral("  mv \"$ANCIENNE.ancienne-version\" \"$ANCIENNE\""),
        QStringLiteral("fi"),
        QStringLiteral("nohup \"$ANCIENNE/bin/corvelune\" >/dev/null 2>&1 &"),
        QStringLiteral("rm -rf ") + citer(temporaire),
    };
    return lignes.join(QLatin1Char('\n'));
}

} // namespace ScriptInstallation

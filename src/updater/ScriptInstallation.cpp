#include "updater/ScriptInstallation.h"

#include "updater/DossierTemporaire.h"
#include "updater/EmplacementProgramme.h"
#include "updater/ResteEchange.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>

namespace ScriptInstallation {

namespace {
// The script polls every 0.2 s.
int pas(int ms) {
    return qMax(1, (ms + 199) / 200);
}
} // namespace

QString citer(const QString& chemin) {
    QString resultat = chemin;
    resultat.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + resultat + QLatin1Char('\'');
}

QString texte(qint64 pid, const QString& ancienne, const QString& nouvelle, const QString& temporaire,
              const Delais& delais) {
    const QString nonDemarree = QString::fromLatin1(kArgumentNonDemarree);
    const QString echanger = QStringLiteral("/bin/corvelune\" ") + QString::fromLatin1(kArgumentEchange) +
                             QStringLiteral(" \"$ANCIENNE\" \"$SAUVEGARDE\" >/dev/null 2>&1");
    const QStringList lignes{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.3; done").arg(pid),
        QStringLiteral("ANCIENNE=") + citer(ancienne),
        QStringLiteral("NOUVELLE=") + citer(nouvelle),
        QStringLiteral("TEMPORAIRE=") + citer(temporaire),
        QStringLiteral("SAUVEGARDE=\"$ANCIENNE") + QString::fromLatin1(kSuffixeSauvegarde) + QLatin1Char('"'),
        QStringLiteral("MARQUE=") + QString::fromLatin1(kMarqueNonDemarree),
        QStringLiteral("demarrer() { \"$ANCIENNE/bin/corvelune\" \"$@\" </dev/null >/dev/null 2>&1 & }"),
        QStringLiteral("finir() { rm -rf \"$TEMPORAIRE\"; exit 0; }"),
        // The user accepted the update and hears why the old version is back.
        QStringLiteral("abandonner() { demarrer ") + QString::fromLatin1(kArgumentNonInstallee) +
            QStringLiteral("; finir; }"),
        // A copy in place that has not shown that it starts keeps its backup: nothing is installed.
        QStringLiteral("if [ -e \"$ANCIENNE/$MARQUE\" ]; then abandonner; fi"),
        // Checked again at the last moment: nothing is moved that holds more than the program.
        QStringLiteral("if ! ") + EmplacementProgramme::conditionShell(QStringLiteral("ANCIENNE")) +
            QStringLiteral("; then abandonner; fi"),
        QStringLiteral("rm -rf \"$SAUVEGARDE\""),
        QStringLiteral(
            "if ! true >\"$NOUVELLE/$MARQUE\" || ! mv -T \"$NOUVELLE\" \"$SAUVEGARDE\"; then abandonner; fi"),
        QStringLiteral("\"$ANCIENNE") + echanger,
        // Where the mark is tells whether the folders swapped, whatever the exchange answered.
        QStringLiteral("if [ ! -e \"$ANCIENNE/$MARQUE\" ]; then"),
        QStringLiteral("  [ -e \"$SAUVEGARDE/$MARQUE\" ] && rm -rf \"$SAUVEGARDE\""),
        QStringLiteral("  abandonner"),
        QStringLiteral("fi"),
        QStringLiteral("demarrer"),
        QStringLiteral("PROGRAMME=$!"),
        QStringLiteral("ESSAIS=0"),
        QStringLiteral("while [ -e \"$ANCIENNE/$MARQUE\" ] && [ \"$ESSAIS\" -lt %1 ]; do").arg(pas(delais.preuveMs)),
        QStringLiteral("  if [ -n \"$PROGRAMME\" ] && ! kill -0 \"$PROGRAMME\" 2>/dev/null; then"),
        QStringLiteral("    wait \"$PROGRAMME\"; STATUT=$?; PROGRAMME="),
        // 0: it handed over to another instance; 1: another instance holds the lock (one the
        // user opened meanwhile). Either may still prove the start; anything else is a failure.
        QStringLiteral("    [ \"$STATUT\" -gt 1 ] && break"),
        QStringLiteral("  fi"),
        QStringLiteral("  sleep 0.2; ESSAIS=$((ESSAIS + 1))"),
        QStringLiteral("done"),
        QStringLiteral("ARRETE="),
        QStringLiteral("if [ -e \"$ANCIENNE/$MARQUE\" ] && [ -n \"$PROGRAMME\" ]; then"),
        QStringLiteral("  kill \"$PROGRAMME\" 2>/dev/null; ESSAIS=0"),
        QStringLiteral("  while kill -0 \"$PROGRAMME\" 2>/dev/null && [ \"$ESSAIS\" -lt %1 ]; do")
            .arg(pas(delais.arretMs)),
        QStringLiteral("    sleep 0.2; ESSAIS=$((ESSAIS + 1))"),
        QStringLiteral("  done"),
        QStringLiteral("  kill -9 \"$PROGRAMME\" 2>/dev/null; wait \"$PROGRAMME\"; ARRETE=1"),
        QStringLiteral("fi"),
        QStringLiteral("if [ -e \"$ANCIENNE/$MARQUE\" ]; then"),
        QStringLiteral("  \"$SAUVEGARDE") + echanger,
        QStringLiteral("  if [ -e \"$ANCIENNE/$MARQUE\" ]; then"),
        QStringLiteral("    \"$SAUVEGARDE/bin/corvelune\" ") + nonDemarree +
            QStringLiteral(" </dev/null >/dev/null 2>&1 &"),
        QStringLiteral("  else"),
        QStringLiteral("    [ -e \"$SAUVEGARDE/$MARQUE\" ] && rm -rf \"$SAUVEGARDE\""),
        QStringLiteral("    demarrer ") + nonDemarree,
        QStringLiteral("  fi"),
        QStringLiteral("  finir"),
        QStringLiteral("fi"),
        // Proven, though possibly at the very moment it was being stopped: started again then.
        QStringLiteral("[ -n \"$ARRETE\" ] && demarrer"),
        QStringLiteral("rm -rf \"$SAUVEGARDE\""),
        QStringLiteral("finir"),
    };
    return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

const Appels& appelsSysteme() {
    static const Appels appels{
        [](const char* premier, const char* second) {
            return ::renameat2(AT_FDCWD, premier, AT_FDCWD, second, RENAME_EXCHANGE);
        },
        [](const char* ancien, const char* nouveau) { return ::rename(ancien, nouveau); },
    };
    return appels;
}

int echangerDossiers(const char* premier, const char* second, const Appels& appels) {
    // What an earlier exchange by three renames left under its passage name would stop the first
    // rename, and with `premier` missing not even the one-step exchange could start: dealt with
    // first (one lstat when there is nothing).
    ResteEchange::reprendre(QFile::decodeName(premier), QFile::decodeName(second),
                            QStringLiteral(CORVELUNE_IDENTIFIANT), appels.renommer);
    if (appels.echanger(premier, second) == 0)
        return 0;
    const int erreur = errno;
    if (erreur != EINVAL && erreur != ENOSYS && erreur != EOPNOTSUPP) {
        std::fprintf(stderr, "%s\n", std::strerror(erreur));
        return 1;
    }
    // A file system without the exchange (some network shares): three renames, each failure
    // undoing the ones before, so that no copy is left under the passage name, where neither the
    // script nor a later rollback would look for it.
    const std::string passage = std::string(second) + ResteEchange::kSuffixePassage;
    if (appels.renommer(premier, passage.c_str()) != 0)
        return 1;
    if (appels.renommer(second, premier) != 0) {
        appels.renommer(passage.c_str(), premier);
        return 1;
    }
    if (appels.renommer(passage.c_str(), second) == 0)
        return 0;
    if (appels.renommer(premier, second) == 0)
        appels.renommer(passage.c_str(), premier);
    return 1;
}

void confirmerDemarrage(const QString& dossier, const QString& identifiant) {
    QFile::remove(dossier + QLatin1Char('/') + QLatin1String(kMarqueNonDemarree));
    DossierTemporaire::nettoyerRestes(QFileInfo(dossier).absolutePath());
    // This copy has started: a copy an exchange cut short left beside it is no longer needed.
    ResteEchange::reprendre(dossier, dossier + QLatin1String(kSuffixeSauvegarde), identifiant,
                            appelsSysteme().renommer);
}

} // namespace ScriptInstallation

/*
 * Puts system error numbers into translated sentences and writes a single setting straight away,
 * using those sentences in the alert shown when the write fails.
 */
#include "app/ErreurSysteme.h"

#include "app/Traduction.h"
#include "platform/Dialogues.h"
#include "platform/EcritureFichier.h"

#include <QSettings>

#include <cerrno>
#include <cstring>

QString phraseErreurSysteme(int numero) {
    switch (numero) {
    case ENOSPC:
        return traduire("Le disque est plein.");
    case EDQUOT:
        return traduire("Votre quota d’espace disque est atteint.");
    case EROFS:
        return traduire("Le disque est en lecture seule.");
    case EACCES:
    case EPERM:
        return traduire("Vous n’avez pas le droit d’écrire à cet endroit.");
    default:
        break;
    }
    // strerror answers in the locale's 8-bit encoding, hence fromLocal8Bit. The full stop is added
    // only when missing, so the text can follow another sentence.
    QString texte = QString::fromLocal8Bit(std::strerror(numero));
    if (!texte.endsWith(QLatin1Char('.')))
        texte += QLatin1Char('.');
    return texte;
}

bool enregistrerReglage(QSettings& reglages, const QString& cle, const QVariant& valeur) {
    // Room first: a save Qt cut short would replace the file with a part of it. Values are
    // written as text, escapes at most doubling them.
    const qint64 ajout = 2 * (valeur.toByteArray().size() + cle.size());
    // Zero means success here and for enregistrer below. A refusal at this point skips setValue,
    // so there is nothing to undo before the alert.
    int numero = EcritureFichier::place(reglages, ajout);
    if (!numero) {
        // Both are read before setValue overwrites them. contains tells an absent key from a
        // stored one, so the undo removes a new key instead of leaving an empty entry.
        const bool existait = reglages.contains(cle);
        const QVariant ancien = reglages.value(cle);
        reglages.setValue(cle, valeur);
        numero = EcritureFichier::enregistrer(reglages);
        if (numero) {
            if (existait)
                reglages.setValue(cle, ancien);
            else
                reglages.remove(cle);
        }
    }
    if (!numero)
        return true;
    Dialogues::courant().informer(
        traduire("Sauvegarde impossible"),
        traduire("Le fichier %@ n’a pas pu être écrit. %@", {reglages.fileName(), phraseErreurSysteme(numero)}));
    return false;
}

#include "app/ErreurSysteme.h"

#include "app/Traduction.h"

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
    QString texte = QString::fromLocal8Bit(std::strerror(numero));
    if (!texte.endsWith(QLatin1Char('.')))
        texte += QLatin1Char('.');
    return texte;
}

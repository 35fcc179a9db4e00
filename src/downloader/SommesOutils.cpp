/*
 * Reads published sums into a table keyed by file name and compares digests. A bad line costs only
 * its own entry, not the whole list.
 */
#include "downloader/SommesOutils.h"

#include "platform/OctetsSecrets.h"

#include <QList>

QHash<QString, QByteArray> lireSommes(const QByteArray& contenu) {
    QHash<QString, QByteArray> sommes;
    for (QByteArray ligne : contenu.split('\n')) {
        ligne = ligne.trimmed();
        const qsizetype espace = ligne.indexOf(' ');
        // A SHA-256 digest is 32 bytes, so 64 hex digits come before the first space; blank lines
        // give -1 and drop out here.
        if (espace != 64)
            continue;
        const QByteArray hex = ligne.left(64);
        bool valide = true;
        // Checked by hand because fromHex silently skips invalid characters.
        for (const char c : hex)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                valide = false;
        QByteArray nom = ligne.mid(espace).trimmed();
        if (nom.startsWith('*'))
            nom.remove(0, 1);
        if (!valide || nom.isEmpty())
            continue;
        // The first line for a name counts; a later one cannot replace it.
        const QString cle = QString::fromUtf8(nom);
        if (!sommes.contains(cle))
            sommes.insert(cle, QByteArray::fromHex(hex));
    }
    return sommes;
}

bool empreintesEgales(const QByteArray& obtenue, const QByteArray& attendue) {
    // The sizes are tested first so that the comparison stays inside both arrays.
    return obtenue.size() == 32 && attendue.size() == 32 && memesOctets(obtenue.constData(), attendue.constData(), 32);
}

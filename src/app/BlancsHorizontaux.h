#pragma once

#include <QStringView>

// The text without the spaces and tabs at its ends (line breaks and other blanks are kept:
// the readers that use it split lines themselves).
inline QStringView sansBlancsHorizontaux(QStringView texte) {
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && (texte[debut] == u' ' || texte[debut] == u'\t'))
        ++debut;
    while (fin > debut && (texte[fin - 1] == u' ' || texte[fin - 1] == u'\t'))
        --fin;
    return texte.mid(debut, fin - debut);
}

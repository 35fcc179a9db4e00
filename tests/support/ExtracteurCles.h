#pragma once

#include <QList>
#include <QString>

// Lists the translation keys the code uses: the string literal (adjacent literals joined,
// escapes decoded) right after `traduire(`, `TexteTraduit(`, `TexteTraduit{` or
// `cleTraduction(`, line breaks and comments allowed in between. Comments, character
// literals and raw strings are skipped, so a call shown in a comment is not a key.
class ExtracteurCles {
public:
    struct Cle {
        QString texte;
        QString fichier;
        int ligne = 0;
    };

    // Keys in one source text.
    static QList<Cle> extraire(const QByteArray& source, const QString& fichier = QString());
    // Keys in every .cpp and .h under a folder.
    static QList<Cle> extraireDossier(const QString& dossier);
    // The program's sources (src/ of the tree the tests were built from).
    static QString dossierSources();
};

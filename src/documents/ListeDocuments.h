#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The places the reader offers and the folder listings it shows: folders first by name (numbers
// by value, case ignored), then the readable documents newest first, each with its kind and date.

struct Lieu {
    QString libelle;
    QString dossier; // empty: the open panel
};

struct ElementDossier {
    QString chemin;
    bool estDossier = false;
    QString libelle;
};

// Downloads, Documents, Desktop, "corvelune documents" when it exists, then the open panel.
QList<Lieu> listeLieux();

// "corvelune documents" in the user's Documents folder (not created here).
QString dossierDocumentsCorvelune();

// The kind spoken with a document ("PDF", "image", "Word"…), or nothing for a file the reader
// does not read.
std::optional<QString> genreDocument(const QString& chemin);

// Name patterns for the open panel: the kinds the reader reads.
QStringList typesLisibles();

// The name of a document: its last path component without the extension.
QString nomSansExtension(const QString& chemin);

// "17 décembre 2026", "aujourd’hui", "hier", in the interface language.
QString formatDateFichier(const QDateTime& date);

// The listing of a folder, or nothing when it cannot be read. Hidden entries are left out, a
// text package (*.rtfd) counts as a file.
std::optional<QList<ElementDossier>> lireDossier(const QString& dossier);

#pragma once

#include <QString>

#include <functional>
#include <optional>

// Saves a text as "<base>.txt" in a folder without ever replacing a file: the text goes to a
// temporary file in the folder first, which then takes the first free name of "<base>.txt",
// "<base> (2).txt", "<base> (3).txt"… in one step that fails rather than replace a file made
// in the meantime. UTF-8, no byte-order mark. Returns the file name given, or nothing when the
// folder or the file cannot be written (no temporary file is left behind); `erreur`, when given,
// then receives the system's reason (errno, for phraseErreurSysteme).
// `avantNom` runs just before each name is taken (tests make a file there).
std::optional<QString> enregistrerSansEcraser(const QString& dossier, const QString& base, const QString& texte,
                                              const std::function<void(const QString&)>& avantNom = {},
                                              int* erreur = nullptr);

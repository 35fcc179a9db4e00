#pragma once

#include "tv/ModeleTV.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The box numbers of each operator: one line-up text per operator ("number;name" lines), turned
// on first use into a map from name key to the lowest number, kept for the rest of the run.
namespace NumerosOperateurs {

using Numeros = QHash<QString, int>;

// The operator's map, parsed once per run under a lock; any thread.
Numeros numerosPour(OperateurTV operateur);
// The channel's number on that map: the lowest number of all the keys of its name and of the
// first piece of its identifier.
std::optional<int> numeroChaine(const QString& nom, const QString& identifiant, const Numeros& numeros);
// The ordered, distinct name keys of a channel name.
QStringList clesNom(const QString& nom);
// The key without its quality suffixes ("tf1hd" gives "tf1").
QString retirerSuffixes(QString cle);
// The operator's line-up: a fetched copy in the program folder when there is a usable one,
// else the one shipped with the program.
QString texteNumeros(OperateurTV operateur);
// Parses a line-up text into a map (the rules of `numerosPour`, without the cache).
Numeros lireNumeros(const QString& texte);
// A fetched line-up is kept only when it is UTF-8 with at least 25 "number;name" lines.
bool texteNumerosAcceptable(const QByteArray& contenu);
// "tv-numeros-<valeur>.txt" in the program folder.
QString fichierNumeros(OperateurTV operateur);

} // namespace NumerosOperateurs

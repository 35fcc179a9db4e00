#pragma once

#include "tv/ModeleTV.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Turns the channels a listings file declares into the list shown for the user's choice: which
// are kept, their numbers, which duplicate stays, their order. Pure functions; any thread.
namespace ConstructeurChaines {

// A name's key: normalised, quality suffixes removed ("TF1 HD" gives "tf1").
QString cleNom(const QString& nom);
// The channel's TNT number (1 to 26), from its name or, for a ".fr" identifier, its first piece.
std::optional<int> numeroTNT(const QString& nom, const QString& identifiant);
// Regional editions, overseas channels and the like, left out of every list.
bool chaineExclue(const QString& nom, const QString& identifiant);
// The numbered channels by number, then the others by name.
QList<ChaineTV> construireChaines(const QHash<QString, QString>& chaines, const QHash<QString, int>& comptes,
                                  const ChoixTV& choix, const QSet<QString>& listeOperateur);
// The first sentences of a description (about 60 characters, at most 200 and "…"), or none
// when it holds only whitespace.
std::optional<QString> resumeCourt(const QString& description);
// The same for a description already folded by `replierBlancs` (the reader keeps both).
std::optional<QString> resumeCourtDeReplie(const QString& replie);

} // namespace ConstructeurChaines

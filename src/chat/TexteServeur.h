#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Every text that comes from the chat server goes through here before it is kept, shown or
// spoken: control characters go (line breaks and tabs stay), so do the directional overrides,
// embeddings and isolates that would reorder what follows them on the row, and an overlong text
// is cut with "…" so that a hostile server cannot flood a row or the speech.
namespace TexteServeur {
constexpr qsizetype kMessage = 4000;
constexpr qsizetype kPseudo = 64;
constexpr qsizetype kAutre = 1000;
// Identifiers are sent back as received: a longer one refuses its object rather than being cut.
constexpr qsizetype kIdentifiant = 1000;

QString nettoyer(const QString& texte, qsizetype longueurMax = kAutre);
// A server identifier exactly as sent; nothing when it is not a text or is too long.
std::optional<QString> identifiant(const QJsonValue& valeur);
} // namespace TexteServeur

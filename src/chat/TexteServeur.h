#pragma once

#include <QString>

// Every text that comes from the chat server goes through here before it is kept, shown or
// spoken: control characters go (line breaks and tabs stay), and an overlong text is cut with
// "…" so that a hostile server cannot flood a row or the speech.
namespace TexteServeur {
constexpr qsizetype kMessage = 4000;
constexpr qsizetype kPseudo = 64;
constexpr qsizetype kAutre = 1000;

QString nettoyer(const QString& texte, qsizetype longueurMax = kAutre);
} // namespace TexteServeur

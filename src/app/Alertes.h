#pragma once

#include "platform/Dialogues.h"

#include <QString>

#include <optional>

// The four ways every window talks to the user. Texts arrive translated.
void annoncer(const QString& texte);
// Something that happened with content of its own (a chat message, someone arriving): heard
// whole and in order, never replaced by the next one.
void annoncerEvenement(const QString& texte);
void informer(const QString& titre, const QString& texte);
bool confirmer(const QString& titre, const QString& texte, const QString& action);
std::optional<QString> demanderTexte(const QString& titre, const QString& message, bool secret = false,
                                     const QString& valeur = QString());

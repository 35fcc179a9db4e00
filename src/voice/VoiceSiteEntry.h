#pragma once

#include "voice/Dictation.h"
#include "voice/PanneauVocal.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The two voice features of the site browser: adding a site by a spoken conversation, and the
// microphone test. Both run on the main thread inside the command that started them, one at a
// time: a second one asked meanwhile (the waits turn the event loop) is refused in one sentence.
namespace VoiceSiteEntry {
using Signaler = std::function<void(const QString& titre, const QString& texte)>;

enum class Reponse { oui, non, annuler };

// The name as confirmed and the dictated address (no scheme added), or nothing when the
// conversation ended without a site (it has said why).
std::optional<std::pair<QString, QString>> demanderSite(const Signaler& signaler);

// One field: up to three tries of prompt, listen, read-back and yes or no.
std::optional<QString> dicterChamp(Dictation& dictation, PanneauVocal& panneau, const QString& invite,
                                   const QString& libelle, const Signaler& signaler);
Reponse confirmerOuiNon(Dictation& dictation, PanneauVocal& panneau);

// Speaks an instruction, listens once and shows the report through `rapporter`.
void testerMicro(const Signaler& rapporter);

// Whether a conversation or test is running now.
bool enCours();
} // namespace VoiceSiteEntry

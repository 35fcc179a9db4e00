#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The five interface languages, in the order the lists show them.
enum class Langue { francais, anglais, espagnol, allemand, italien };

inline constexpr std::array<Langue, 5> kToutesLesLangues = {Langue::francais, Langue::anglais, Langue::espagnol,
                                                            Langue::allemand, Langue::italien};

QString codeLangue(Langue langue);                  // "fr"
std::optional<Langue> langueDepuisCode(const QString& code); // exactly the five lower-case codes
QString nomLangue(Langue langue);                   // "Français"
QString libellePremierLancement(Langue langue);     // "French (Français)"
QString identifiantLocale(Langue langue);           // "fr_FR"
QString etiquetteLangue(Langue langue);             // "fr-FR"
QString regionLangue(Langue langue);                // "FR"

// The stored interface language ("corvelune.langue"), French when absent or unknown; the imposed
// one, without reading the user defaults, once imposerLangue was called.
Langue langueCourante();
// The language of the system's locale for messages (LC_ALL, then the first entry of LANGUAGE,
// then LC_MESSAGES, then LANG), English for a language corvelune does not speak.
Langue langueSysteme();
// For a launch that may not read the user defaults (another account may have written them):
// from now on `langue` is the interface language and the stored one is never read.
void imposerLangue(Langue langue);
QLocale localeCourante();
QString etiquetteLangue();
QString regionLangue();
// Language tags for text recognition: the current one, then French, then "en-US".
QStringList languesReconnaissance();

// First launch: asks for the language. True when a new instance was started and this launch
// must stop.
bool choisirLangueInitiale();
// Menu command: choose another language, then restart after confirmation.
void changerLangue();
// Starts a new instance and quits this one. When the new instance cannot be started, this one
// keeps running and says so; false then.
bool redemarrer();

// How the application quits (its own quit path); set by the application object.
void definirQuitter(std::function<void()> quitter);

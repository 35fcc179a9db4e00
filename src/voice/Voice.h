#pragma once

#include "platform/MoteurVocal.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Spoken prompts in a voice chosen once per run for the interface language; `dire` returns when
// the speech has ended (or after bounded waits when the speech server never answers).
class Voice {
public:
    static Voice& partage();

    // Asks for the installed voices ahead of the first prompt: they are listed on the synthesis's
    // own thread while the conversation gets ready.
    void preparer();
    void dire(const QString& texte);
    void arreter();
    // The chosen voice's name, or the translated "voix par défaut".
    QString nomVoix() const;

    // The preferred voice for a language tag ("fr-FR"): among the voices of the same language
    // code, a female one first, then the exact tag; ties keep the listed order.
    static std::optional<VoixInstallee> choisirVoix(const QList<VoixInstallee>& voix, const QString& tag);

private:
    Voice();
    // True once the voice is chosen: the synthesis has listed the installed voices.
    bool choisir();
    std::optional<VoixInstallee> m_voix;
    bool m_choisie = false;
    bool m_listeAttendue = false;
};

// The short tone that tells the user when to speak.
class Beep {
public:
    static Beep& partage();

    // Returns when the tone has ended: about delay + duration + 0.2 s; at once when no sound
    // server plays it (the system beep sounds instead).
    void jouer(double delai = 0.3, double duree = 0.14, double frequence = 880);

    // The tone's samples, 16-bit mono: a sine at 0.35 of full scale, 10 ms linear rise and
    // 35 ms linear fall.
    static QByteArray tampon(double duree, double frequence, int taux);

    // The desktop's own beep (the application sets QApplication::beep).
    static void definirBipSysteme(std::function<void()> bip);

private:
    Beep() = default;
};

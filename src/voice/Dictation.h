#pragma once

#include "platform/MoteurVocal.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One conversation's or one test's dictation: bounded listens on the microphone with live
// recognition, each ending with what was heard, a failure sentence for the user, or silence
// (sound but no words).
class Dictation {
public:
    struct Heard {
        QString texte;
    };
    struct Failure {
        QString message;
    };
    struct Silence {};
    using Outcome = std::variant<Heard, Failure, Silence>;

    Dictation();
    ~Dictation();

    bool disponible() const;
    // Why recognition is not available when the speech engine itself is absent (one of the
    // install's own files); nothing when it is there.
    static std::optional<QString> raisonSansMoteur();

    // Listens at most `timeout` seconds; once something is recognised, a pause of `silence`
    // seconds after the latest result ends the listen; `arret` is polled every 0.1 s.
    Outcome ecouter(double timeout = 15, double silence = 1.8, const std::function<bool()>& arret = {});

    float lastPeak = 0;
    QString lastNote;

private:
    std::unique_ptr<Reconnaisseur> m_reconnaisseur;
    bool m_disponible = false;
};

// Nothing when both the microphone and speech recognition are authorised, otherwise the sentence
// to show; asks when a permission was never decided.
std::optional<QString> verifierAutorisations();

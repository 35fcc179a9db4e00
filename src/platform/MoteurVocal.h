#pragma once

#include "platform/BoitesVocales.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The platform's side of the voice features, each behind a narrow interface with a real
// implementation here and a fake in the tests: speech synthesis (speech-dispatcher), audio
// capture (the sound server), speech recognition (pocketsphinx, US English only) and the
// microphone permissions (none on this desktop).

// One installed synthesis voice as speech-dispatcher lists it.
struct VoixInstallee {
    QString nom;
    QString langue;   // "fr-FR", "es"…
    QString variante; // "female1"…, may be empty
};

class Synthese {
public:
    virtual ~Synthese() = default;
    // Starts speaking the text in the language ("fr") with the voice (none: the default one of
    // that language) and returns once the server has it: at once, or after a bounded wait with
    // the event loop turning while the server starts.
    virtual void parler(const QString& texte, const QString& langue, const std::optional<VoixInstallee>& voix) = 0;
    // Whether our speech is being spoken now, from the server's begin and end notices.
    virtual bool parle() = 0;
    // Stops our own speech at once (not the screen reader's), never waiting for the server.
    virtual void arreter() = 0;
    // The installed voices, listed once per run away from the caller's thread (thousands of
    // voices take over a second, and a server that hangs never lists them): the first call asks
    // for the list, and nothing comes back until it has come.
    virtual std::optional<QList<VoixInstallee>> voix() = 0;

    static Synthese& courante();
    static void installer(std::unique_ptr<Synthese> synthese);
};

// The microphone: 16 kHz mono signed 16-bit samples in blocks of 2048 frames, handed to the
// block function on a capture thread.
class EntreeAudio {
public:
    static constexpr int kTaux = 16000;
    static constexpr int kBloc = 2048;
    struct Demarrage {
        enum { ok, aucuneEntree, echec } etat = ok;
        QString detail; // the sound server's own description when it failed
    };

    virtual ~EntreeAudio() = default;
    virtual Demarrage demarrer(std::function<void(const qint16* echantillons, int nombre)> bloc) = 0;
    // Stops and returns once the capture thread has ended.
    virtual void arreter() = 0;

    static std::unique_ptr<EntreeAudio> creer();
    static void installerFabrique(std::function<std::unique_ptr<EntreeAudio>()> fabrique);
};

// Speech recognition over the captured samples. Results go into the box, from the capture
// thread (partial results) or from `finirAudio` (the final one).
class Reconnaisseur {
public:
    virtual ~Reconnaisseur() = default;
    virtual bool disponible() = 0;
    virtual void commencer(std::shared_ptr<TranscriptBox> boite) = 0;
    virtual void traiter(const qint16* echantillons, int nombre) = 0;
    virtual void finirAudio() = 0;
    virtual void annuler() = 0;

    // The recogniser for a language tag ("en-GB"), or none: only English has a model here.
    static std::unique_ptr<Reconnaisseur> creer(const QString& etiquette);
    static void installerFabrique(std::function<std::unique_ptr<Reconnaisseur>(const QString&)> fabrique);
    // Whether recognisers can be made at all: false when the speech engine's module is absent,
    // which is not a language without a model.
    static bool moteurDisponible();
};

// Microphone and speech-recognition permissions.
class Autorisations {
public:
    enum class Statut { indecis, autorise, refuse };
    virtual ~Autorisations() = default;
    virtual Statut micro() = 0;
    virtual void demanderMicro(std::function<void(bool)> fin) = 0;
    virtual Statut reconnaissance() = 0;
    virtual void demanderReconnaissance(std::function<void(bool)> fin) = 0;

    static Autorisations& courantes();
    static void installer(std::unique_ptr<Autorisations> autorisations);
};

// This desktop asks no per-application consent: both are authorised.
class AutorisationsBureau : public Autorisations {
public:
    Statut micro() override { return Statut::autorise; }
    void demanderMicro(std::function<void(bool)> fin) override { fin(true); }
    Statut reconnaissance() override { return Statut::autorise; }
    void demanderReconnaissance(std::function<void(bool)> fin) override { fin(true); }
};

#pragma once

#include <QString>

#include <functional>
#include <memory>

// What a voice conversation needs of its small window: two lines of text and the user's two
// flags, "validated" (yes, or Return) and "cancelled" (stop, Escape or a close request). The
// window lives in the voice interface library; tests use a scripted panel.
class PanneauVocal {
public:
    virtual ~PanneauVocal() = default;
    // The window's title, read by the screen reader when the panel shows.
    virtual void definirTitre(const QString&) {}
    virtual void afficher() = 0;
    virtual void masquer() = 0;
    // Sets both lines and clears `validated`.
    virtual void montrer(const QString& message, const QString& entendu) = 0;
    virtual bool cancelled() const = 0;
    virtual bool validated() const = 0;
    // Returns `validated` and clears it.
    virtual bool prendreValidation() = 0;

    static std::unique_ptr<PanneauVocal> creer();
    static void installerFabrique(std::function<std::unique_ptr<PanneauVocal>()> fabrique);
};

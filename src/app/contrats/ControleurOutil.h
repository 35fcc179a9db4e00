#pragma once

#include <functional>

class QWidget;

// What the shell knows of every tool's window controller. The shell creates a controller on
// first use, keeps it until quit, sets `surFermeture` and calls `afficher`. Closing the tool's
// window only hides it and calls `surFermeture`.
class ControleurOutil {
public:
    virtual ~ControleurOutil() = default;

    // Brings the tool's window to the front, focuses it and announces it.
    virtual void afficher() = 0;
    // The tool's one window (built by the controller).
    virtual QWidget* fenetre() const = 0;
    // The tool's options list (Ctrl-, while its window is active).
    virtual void afficherOptions() {}

    std::function<void()> surFermeture;
};

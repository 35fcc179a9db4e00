#pragma once

#include <functional>
#include <memory>

// Waiting on the main thread without freezing it: the voice features speak, beep and listen in a
// blocking style, and every wait turns the event loop in steps of 0.05 s so that timers, menus
// and the voice panel keep working. The real steps run the event loop; tests install steps that
// move a manual clock.
class Attente {
public:
    virtual ~Attente() = default;
    // One step of about 0.05 s.
    virtual void pas() = 0;

    static Attente& courante();
    static void installer(std::unique_ptr<Attente> attente);

    // Set once by the application: true from the moment it was asked to quit. Every wait gives up
    // then, and the voice conversations end silently.
    static void definirAbandon(std::function<bool()> abandon);
    static bool abandonnee();
};

class AttenteBoucle : public Attente {
public:
    void pas() override;
};

inline constexpr double kPasAttente = 0.05;

// Waits until the predicate holds or the time (seconds, measured on Horloge::courante()) has
// passed, or the application quits. True when the predicate held. Without a predicate, waits
// the whole time.
bool attendreJusqua(const std::function<bool()>& predicat, double secondes);

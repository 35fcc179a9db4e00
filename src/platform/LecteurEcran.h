#pragma once

#include <optional>

// Whether a screen reader is running: the accessibility bus's ScreenReaderEnabled property
// (org.a11y.Bus, /org/a11y/bus, org.a11y.Status), read once when first asked and then followed
// through its change signal, never polled. Without a session bus the answer is no.
//
// A dialog that the screen reader reads by itself (its title, text and focused button) is then
// not announced again by us.
class LecteurEcran {
public:
    static bool actif();
    // Tests: a fixed answer in place of the bus (nullopt: the bus again).
    static void simuler(std::optional<bool> actif);
};

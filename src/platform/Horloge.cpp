/*
 * Keeps the process's single clock, a system one until installer() replaces it, which destroys the
 * previous clock.
 */
#include "platform/Horloge.h"

namespace {
std::unique_ptr<Horloge>& instance() {
    static std::unique_ptr<Horloge> horloge = std::make_unique<HorlogeSysteme>();
    return horloge;
}
} // namespace

Horloge& Horloge::courante() { return *instance(); }

void Horloge::installer(std::unique_ptr<Horloge> horloge) { instance() = std::move(horloge); }

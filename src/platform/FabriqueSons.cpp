// The program's side of the named sounds: the real service plays through the sound server, whose
// libraries are loaded with the module "sons" when the first sound is played. What tests install
// is used without opening it. The module holds the same functions for its own use.
#include "platform/Sons.h"

#include "platform/ModuleMoteur.h"
#include "platform/Ressources.h"

namespace {

// What the module takes from the program: named here so that every program that can open it
// holds it.
[[gnu::used]] const void* const kPourLeModule[] = {reinterpret_cast<const void*>(&Ressources::chemin)};

// Without the module: as when no sound server answers.
class SonsMuets : public Sons {
public:
    void jouer(const QString&) override {}
};

std::unique_ptr<Sons>& instance() {
    static std::unique_ptr<Sons> sons;
    return sons;
}

} // namespace

Sons& Sons::courant() {
    if (!instance()) {
        const auto creation = reinterpret_cast<Sons* (*)()>(ModuleMoteur::fonction("sons", "corvelune_creer_sons"));
        Sons* sons = creation ? creation() : nullptr;
        instance().reset(sons ? sons : new SonsMuets);
    }
    return *instance();
}

void Sons::installer(std::unique_ptr<Sons> sons) {
    instance() = std::move(sons);
}

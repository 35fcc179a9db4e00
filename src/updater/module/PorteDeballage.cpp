// The program's side of the update archives' unpacking: libarchive is loaded with the module
// "deballage" when an update is installed. Without the module every entry is refused and no
// archive can be opened, so the update says its own failure sentence.
#include "updater/module/FonctionsDeballage.h"

#include "platform/ModuleMoteur.h"

namespace {
const FonctionsDeballage* module() {
    return ModuleMoteur::table<FonctionsDeballage>("deballage", "corvelune_fonctions_deballage");
}
} // namespace

namespace DeballageArchive {

std::optional<QString> verifierEntree(const Entree& entree) {
    const FonctionsDeballage* fonctions = module();
    return fonctions ? fonctions->verifierEntree(entree) : std::nullopt;
}

Resultat deballer(const QString& archive, const QString& destination, const Limites& limites, int* erreur) {
    const FonctionsDeballage* fonctions = module();
    return fonctions ? fonctions->deballer(archive, destination, limites, erreur) : Resultat::Impossible;
}

} // namespace DeballageArchive

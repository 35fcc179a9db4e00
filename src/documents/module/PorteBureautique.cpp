// The program's side of the office files' reading: it opens the module "bureautique" (libarchive,
// libxml2) on its first use. Without the module no office file is read.
#include "documents/module/FonctionsBureautique.h"

#include "platform/ModuleMoteur.h"

namespace {

const FonctionsBureautique* module() {
    return ModuleMoteur::table<FonctionsBureautique>("bureautique", "corvelune_fonctions_bureautique");
}

// What the module takes from the program: named here so that every program that can open it
// holds it.
[[gnu::used]] void (NotesEnAttente::*const kEcrireNotes)(QString&, qsizetype) = &NotesEnAttente::ecrire;

} // namespace

TexteDocument lireOfficeFichier(const QString& chemin, const LimitesOffice& limites) {
    const FonctionsBureautique* fonctions = module();
    return fonctions ? fonctions->lireOfficeFichier(chemin, limites) : TexteDocument::sansMoteur();
}

TexteDocument lireOfficeMemoire(const QByteArray& octets, const LimitesOffice& limites) {
    const FonctionsBureautique* fonctions = module();
    return fonctions ? fonctions->lireOfficeMemoire(octets, limites) : TexteDocument::sansMoteur();
}

// The program's side of the tools' archives: libarchive is loaded with the module "archives" when
// the downloader first unpacks its tools. Without the module no archive can be read, and the
// downloader says its own failure sentence.
#include "downloader/module/FonctionsArchivesOutils.h"

#include "app/ErreurSysteme.h"
#include "app/Traduction.h"
#include "platform/FichierProvisoire.h"
#include "platform/ModuleMoteur.h"

namespace {
const FonctionsArchivesOutils* module() {
    return ModuleMoteur::table<FonctionsArchivesOutils>("archives", "corvelune_fonctions_archives");
}

// What the module takes from the program: named here so that every program that can open it
// holds them.
[[gnu::used]] const void* const kPourLeModule[] = {reinterpret_cast<const void*>(&remplirValeurs),
                                                   reinterpret_cast<const void*>(&phraseErreurSysteme)};
[[gnu::used]] const auto kFichierProvisoire = &FichierProvisoire::valider;
} // namespace

int decompresserArchive(const QString& archive, const QString& destination, const LimitesArchive& limites) {
    const FonctionsArchivesOutils* fonctions = module();
    return fonctions ? fonctions->decompresserArchive(archive, destination, limites) : 1;
}

int decompresserMemoire(const QByteArray& octets, const QString& destination, const LimitesArchive& limites) {
    const FonctionsArchivesOutils* fonctions = module();
    return fonctions ? fonctions->decompresserMemoire(octets, destination, limites) : 1;
}

std::optional<QString> extraireOutils(const QString& archive, const QStringList& noms, const QString& dossier,
                                      const LimitesArchive& limites) {
    if (const FonctionsArchivesOutils* fonctions = module())
        return fonctions->extraireOutils(archive, noms, dossier, limites);
    return traduire("Décompression de %@ impossible.", {noms.value(0)});
}

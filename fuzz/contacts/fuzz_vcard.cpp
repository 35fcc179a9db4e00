// Any bytes: decoding and reading never crash, and every contact read has a name.
#include "contacts/LecteurVCard.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte =
        LecteurVCard::texteFichierVCard(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    for (const Contact& contact : lireVCard(texte))
        if (contact.nom.isEmpty() && contact.prenom.isEmpty())
            __builtin_trap();
    lignesVCard(texte);
    return 0;
}

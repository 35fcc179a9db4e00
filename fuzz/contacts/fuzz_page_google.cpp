// Any bytes as a People API page or a token reply: decoding never crashes, and every contact made
// from a person has a name.
#include "contacts/ReponsesGoogle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    if (const auto page = decoderPageGoogle(octets))
        for (const PersonneGoogle& personne : page->connections)
            if (const auto contact = personne.versContact();
                contact && contact->nom.isEmpty() && contact->prenom.isEmpty())
                __builtin_trap();
    decoderJetonGoogle(octets);
    return 0;
}

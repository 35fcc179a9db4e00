// OpenSSL's module, opened by the first digest, key, random bytes, seal or signature asked for.
#include "platform/module/FonctionsChiffrement.h"

// C linkage keeps the exported name unmangled, so the program can find it by the plain string that
// PorteChiffrement.cpp passes.
extern "C" Q_DECL_EXPORT const FonctionsChiffrement* corvelune_fonctions_chiffrement() {
    using namespace Chiffrement;
    // Filled by position: the values must follow the field order of FonctionsChiffrement, size
    // first. Being static, the table outlives the call that returns it.
    static const FonctionsChiffrement fonctions{sizeof(FonctionsChiffrement),
                                                commencerSha256,
                                                ajouterSha256,
                                                finirSha256,
                                                abandonnerSha256,
                                                pbkdf2Sha256,
                                                aleatoire,
                                                scellerAesGcm,
                                                ouvrirAesGcm,
                                                verifierEd25519};
    return &fonctions;
}

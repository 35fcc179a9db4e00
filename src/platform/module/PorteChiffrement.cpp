// The program's side of Chiffrement: OpenSSL is loaded with the module "chiffrement" by the
// first call. Without the module every call fails.
#include "platform/module/FonctionsChiffrement.h"

#include "platform/ModuleMoteur.h"

namespace {
// Looked up again on each call, never kept here. The second string must stay equal to the name
// exported by ModuleChiffrement.cpp; a null result is what every function below tests.
const FonctionsChiffrement* module() {
    return ModuleMoteur::table<FonctionsChiffrement>("chiffrement", "corvelune_fonctions_chiffrement");
}
} // namespace

namespace Chiffrement {

// Goes through the same lookup as the operations, so this question can itself be the call that
// loads the module.
bool disponible() {
    return module() != nullptr;
}

// Null when the module is absent. The three functions below accept that null, so a caller may run
// the whole sequence and see the failure at its end.
Empreinte* commencerSha256() {
    const FonctionsChiffrement* fonctions = module();
    return fonctions ? fonctions->commencerSha256() : nullptr;
}

// A digest under way was made by the module, which stays open.
bool ajouterSha256(Empreinte* empreinte, const char* donnees, qsizetype taille) {
    // A null digest is refused before any lookup, so it never causes the module to be loaded.
    const FonctionsChiffrement* fonctions = empreinte ? module() : nullptr;
    return fonctions && fonctions->ajouterSha256(empreinte, donnees, taille);
}

// An empty array means failure; a real SHA-256 digest has 32 bytes, so the two cannot be confused.
QByteArray finirSha256(Empreinte* empreinte) {
    const FonctionsChiffrement* fonctions = empreinte ? module() : nullptr;
    return fonctions ? fonctions->finirSha256(empreinte) : QByteArray();
}

void abandonnerSha256(Empreinte* empreinte) {
    if (const FonctionsChiffrement* fonctions = empreinte ? module() : nullptr)
        fonctions->abandonnerSha256(empreinte);
}

// Without the module, sortie is left as the caller gave it; only the returned value tells whether
// a key was derived.
bool pbkdf2Sha256(const QByteArray& secret, const QByteArray& sel, int iterations, QByteArray& sortie) {
    const FonctionsChiffrement* fonctions = module();
    return fonctions && fonctions->pbkdf2Sha256(secret, sel, iterations, sortie);
}

// The result must be checked: on false from a missing module the buffer still holds its former
// content, not random bytes.
bool aleatoire(char* sortie, int taille) {
    const FonctionsChiffrement* fonctions = module();
    return fonctions && fonctions->aleatoire(sortie, taille);
}

bool scellerAesGcm(const unsigned char* cle, const unsigned char* nonce, const char* clair, int taille,
                   unsigned char* sortie) {
    const FonctionsChiffrement* fonctions = module();
    return fonctions && fonctions->scellerAesGcm(cle, nonce, clair, taille, sortie);
}

// A missing module gives false, like any other refusal, and nothing is written to sortie.
bool ouvrirAesGcm(const unsigned char* cle, const unsigned char* nonce, const unsigned char* chiffre, int taille,
                  const unsigned char* etiquette, char* sortie) {
    const FonctionsChiffrement* fonctions = module();
    return fonctions && fonctions->ouvrirAesGcm(cle, nonce, chiffre, taille, etiquette, sortie);
}

// With no module the answer is false, so a signature is never taken as verified without a check
// having run.
bool verifierEd25519(const QByteArray& clePublique, const QByteArray& message, const QByteArray& signature) {
    const FonctionsChiffrement* fonctions = module();
    return fonctions && fonctions->verifierEd25519(clePublique, message, signature);
}

} // namespace Chiffrement

#pragma once

#include "platform/Chiffrement.h"

// OpenSSL's operations, as the module "chiffrement" hands them to the program.
struct FonctionsChiffrement {
    // Its own size as the module was built: the program refuses a table of another shape.
    quint32 taille;
    decltype(&Chiffrement::commencerSha256) commencerSha256;
    decltype(&Chiffrement::ajouterSha256) ajouterSha256;
    decltype(&Chiffrement::finirSha256) finirSha256;
    decltype(&Chiffrement::abandonnerSha256) abandonnerSha256;
    decltype(&Chiffrement::pbkdf2Sha256) pbkdf2Sha256;
    decltype(&Chiffrement::aleatoire) aleatoire;
    decltype(&Chiffrement::scellerAesGcm) scellerAesGcm;
    decltype(&Chiffrement::ouvrirAesGcm) ouvrirAesGcm;
    decltype(&Chiffrement::verifierEd25519) verifierEd25519;
};

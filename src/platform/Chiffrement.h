#pragma once

#include <QByteArray>

// What the program asks of OpenSSL: SHA-256, PBKDF2, random bytes, AES-256-GCM and Ed25519.
// OpenSSL lives in the module "chiffrement", opened by the first of these calls, so that the
// launch, which needs none of them, does not load it. Without the module each call fails as a
// failing OpenSSL would (no digest, no key, no random bytes, nothing sealed, opened or verified).
// Any thread.
namespace Chiffrement {

// Whether the module is there to do any of this. A call that fails without it is no verdict on
// the data: a password that could not be checked is not a wrong one.
bool disponible();

// A SHA-256 under way; nullptr when none could be started.
struct Empreinte;
Empreinte* commencerSha256();
bool ajouterSha256(Empreinte* empreinte, const char* donnees, qsizetype taille);
// The 32 bytes (empty on failure); the digest is freed either way.
QByteArray finirSha256(Empreinte* empreinte);
void abandonnerSha256(Empreinte* empreinte);

// PBKDF2-HMAC-SHA256 filling all of `sortie`.
bool pbkdf2Sha256(const QByteArray& secret, const QByteArray& sel, int iterations, QByteArray& sortie);

bool aleatoire(char* sortie, int taille);

// AES-256-GCM with a 32-byte key and a 12-byte nonce: `sortie` receives the `taille` bytes of
// cipher text, then the 16-byte tag.
bool scellerAesGcm(const unsigned char* cle, const unsigned char* nonce, const char* clair, int taille,
                   unsigned char* sortie);
// The reverse; false (and `sortie` to be wiped) when the tag does not match.
bool ouvrirAesGcm(const unsigned char* cle, const unsigned char* nonce, const unsigned char* chiffre, int taille,
                  const unsigned char* etiquette, char* sortie);

bool verifierEd25519(const QByteArray& clePublique, const QByteArray& message, const QByteArray& signature);

} // namespace Chiffrement

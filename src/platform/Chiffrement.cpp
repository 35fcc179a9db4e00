// OpenSSL's side of Chiffrement, built into the module "chiffrement" only.
#include "platform/Chiffrement.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
// AES-GCM sizes shared by sealing and opening: for 100 bytes of clear text, `sortie` of
// `scellerAesGcm` needs 116 bytes, the tag starting at offset 100.
constexpr int kTailleNonce = 12;
constexpr int kTailleEtiquette = 16;
constexpr int kOctetsCleEd25519 = 32;

// Frees the context on each way out of the two AES functions, including when a step of their `&&`
// chain fails halfway.
struct LibererChiffrement {
    void operator()(EVP_CIPHER_CTX* contexte) const { EVP_CIPHER_CTX_free(contexte); }
};
using ContexteChiffrement = std::unique_ptr<EVP_CIPHER_CTX, LibererChiffrement>;
} // namespace

namespace Chiffrement {

// Callers see only a pointer to this type and own it from `commencerSha256` until they pass it to
// either `finirSha256` or `abandonnerSha256`, once and to one of them only.
struct Empreinte {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexte{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

// Until `release` the local pointer owns the digest, so a failed start frees it before nullptr is
// returned.
Empreinte* commencerSha256() {
    auto empreinte = std::make_unique<Empreinte>();
    if (!empreinte->contexte || EVP_DigestInit_ex(empreinte->contexte.get(), EVP_sha256(), nullptr) != 1)
        return nullptr;
    return empreinte.release();
}

// A null digest gives false, so a failed start may go unchecked until here. A failed update frees
// nothing: the caller still has to finish or abandon the digest.
bool ajouterSha256(Empreinte* empreinte, const char* donnees, qsizetype taille) {
    return empreinte && EVP_DigestUpdate(empreinte->contexte.get(), donnees, size_t(taille)) == 1;
}

// Takes the digest over at once, so the pointer is dead for the caller after this call, whatever
// it returns.
QByteArray finirSha256(Empreinte* empreinte) {
    const std::unique_ptr<Empreinte> finie(empreinte);
    if (!finie)
        return {};
    // Sized for the longest digest OpenSSL can write, then cut to the length it reports: 32 bytes
    // for SHA-256. Without the cut the uninitialised tail would be part of the result.
    QByteArray resultat(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int longueur = 0;
    if (EVP_DigestFinal_ex(finie->contexte.get(), reinterpret_cast<unsigned char*>(resultat.data()), &longueur) != 1)
        return {};
    resultat.resize(longueur);
    return resultat;
}

void abandonnerSha256(Empreinte* empreinte) {
    delete empreinte;
}

// The size `sortie` has on entry decides how many bytes are derived: an array of 32 bytes gets a
// 32-byte key. The caller must size it first.
bool pbkdf2Sha256(const QByteArray& secret, const QByteArray& sel, int iterations, QByteArray& sortie) {
    return PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                             reinterpret_cast<const unsigned char*>(sel.constData()), int(sel.size()), iterations,
                             EVP_sha256(), int(sortie.size()), reinterpret_cast<unsigned char*>(sortie.data())) == 1;
}

// Compared with 1 because `RAND_bytes` may also report failure as -1, which would convert to true.
bool aleatoire(char* sortie, int taille) {
    return RAND_bytes(reinterpret_cast<unsigned char*>(sortie), taille) == 1;
}

bool scellerAesGcm(const unsigned char* cle, const unsigned char* nonce, const char* clair, int taille,
                   unsigned char* sortie) {
    ContexteChiffrement contexte(EVP_CIPHER_CTX_new());
    int ecrits = 0;
    int fin = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded. The tag exists only after the final call, and is written right behind the
    // `taille` bytes of cipher text. The first failing step stops the chain.
    return contexte && EVP_EncryptInit_ex(contexte.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(contexte.get(), EVP_CTRL_GCM_SET_IVLEN, kTailleNonce, nullptr) == 1 &&
           EVP_EncryptInit_ex(contexte.get(), nullptr, nullptr, cle, nonce) == 1 &&
           EVP_EncryptUpdate(contexte.get(), sortie, &ecrits, reinterpret_cast<const unsigned char*>(clair), taille) ==
               1 &&
           EVP_EncryptFinal_ex(contexte.get(), sortie + ecrits, &fin) == 1 && ecrits + fin == taille &&
           EVP_CIPHER_CTX_ctrl(contexte.get(), EVP_CTRL_GCM_GET_TAG, kTailleEtiquette, sortie + taille) == 1;
}

// `EVP_DecryptUpdate` writes into `sortie` before the tag is compared, so the contents of `sortie`
// count only when the result is true.
bool ouvrirAesGcm(const unsigned char* cle, const unsigned char* nonce, const unsigned char* chiffre, int taille,
                  const unsigned char* etiquette, char* sortie) {
    ContexteChiffrement contexte(EVP_CIPHER_CTX_new());
    auto* clair = reinterpret_cast<unsigned char*>(sortie);
    // OpenSSL takes the expected tag through a non-const pointer; it only reads it.
    unsigned char attendue[kTailleEtiquette];
    std::copy(etiquette, etiquette + kTailleEtiquette, attendue);
    int ecrits = 0;
    int fin = 0;
    // The tag is checked by the final call; nothing decrypted is given out before it passes.
    return contexte && EVP_DecryptInit_ex(contexte.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(contexte.get(), EVP_CTRL_GCM_SET_IVLEN, kTailleNonce, nullptr) == 1 &&
           EVP_DecryptInit_ex(contexte.get(), nullptr, nullptr, cle, nonce) == 1 &&
           EVP_DecryptUpdate(contexte.get(), clair, &ecrits, chiffre, taille) == 1 &&
           EVP_CIPHER_CTX_ctrl(contexte.get(), EVP_CTRL_GCM_SET_TAG, kTailleEtiquette, attendue) == 1 &&
           EVP_DecryptFinal_ex(contexte.get(), clair + ecrits, &fin) == 1 && ecrits + fin == taille;
}

bool verifierEd25519(const QByteArray& clePublique, const QByteArray& message, const QByteArray& signature) {
    // OpenSSL is told below to read 32 bytes whatever the array holds, so a shorter key must be
    // turned away first.
    if (clePublique.size() != kOctetsCleEd25519)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> cle(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(clePublique.constData()), kOctetsCleEd25519),
        &EVP_PKEY_free);
    if (!cle)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexte(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing. It also takes the message whole,
    // hence the single `EVP_DigestVerify` call rather than updates.
    if (!contexte || EVP_DigestVerifyInit(contexte.get(), nullptr, nullptr, nullptr, cle.get()) != 1)
        return false;
    // Zero means a signature that does not match and a negative value another error; both become
    // false.
    return EVP_DigestVerify(contexte.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace Chiffrement

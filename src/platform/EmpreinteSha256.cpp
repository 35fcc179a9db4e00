#include "platform/EmpreinteSha256.h"

#include <openssl/evp.h>

EmpreinteSha256::EmpreinteSha256() : m_contexte(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (m_contexte && EVP_DigestInit_ex(m_contexte.get(), EVP_sha256(), nullptr) != 1)
        m_contexte.reset();
}

EmpreinteSha256::~EmpreinteSha256() = default;

void EmpreinteSha256::ajouter(const char* donnees, qsizetype taille) {
    if (m_contexte && EVP_DigestUpdate(m_contexte.get(), donnees, size_t(taille)) != 1)
        m_contexte.reset();
}

QByteArray EmpreinteSha256::resultat() {
    // A failed context gives an empty result, which matches no digest.
    QByteArray empreinte(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int longueur = 0;
    if (!m_contexte ||
        EVP_DigestFinal_ex(m_contexte.get(), reinterpret_cast<unsigned char*>(empreinte.data()), &longueur) != 1)
        return {};
    m_contexte.reset();
    empreinte.resize(longueur);
    return empreinte;
}

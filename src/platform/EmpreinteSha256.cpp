#include "platform/EmpreinteSha256.h"

EmpreinteSha256::EmpreinteSha256() : m_contexte(Chiffrement::commencerSha256(), &Chiffrement::abandonnerSha256) {}

EmpreinteSha256::~EmpreinteSha256() = default;

void EmpreinteSha256::ajouter(const char* donnees, qsizetype taille) {
    if (m_contexte && !Chiffrement::ajouterSha256(m_contexte.get(), donnees, taille))
        m_contexte.reset();
}

QByteArray EmpreinteSha256::resultat() {
    // A failed context gives an empty result, which matches no digest.
    return Chiffrement::finirSha256(m_contexte.release());
}

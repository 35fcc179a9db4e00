#pragma once

#include "platform/Chiffrement.h"

#include <QByteArray>

#include <memory>

// SHA-256 of bytes that arrive piece by piece (OpenSSL underneath, opened on first use).
class EmpreinteSha256 {
public:
    EmpreinteSha256();
    ~EmpreinteSha256();
    EmpreinteSha256(const EmpreinteSha256&) = delete;
    EmpreinteSha256& operator=(const EmpreinteSha256&) = delete;

    void ajouter(const char* donnees, qsizetype taille);
    // The 32 raw bytes; the object is spent afterwards.
    QByteArray resultat();

private:
    std::unique_ptr<Chiffrement::Empreinte, void (*)(Chiffrement::Empreinte*)> m_contexte;
};

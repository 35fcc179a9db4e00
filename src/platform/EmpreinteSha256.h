#pragma once

#include <QByteArray>

#include <memory>

struct evp_md_ctx_st;

// SHA-256 of bytes that arrive piece by piece (OpenSSL underneath).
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
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_contexte;
};

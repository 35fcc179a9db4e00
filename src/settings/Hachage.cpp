/*
 * Derives and compares password hashes and produces random salts on top of the Chiffrement layer.
 * Failures come back as an empty text, an empty array or nothing, so callers must test the result
 * before storing it. The PBKDF2 count is the one piece of shared state; the two-argument
 * pbkdf2Hexa reads it at each call, while the other overloads take an explicit count.
 */
#include "settings/Hachage.h"

#include "platform/Chiffrement.h"
#include "platform/OctetsSecrets.h"

#include <atomic>
#include <cerrno>
#include <limits>
#include <sys/random.h>

namespace {
// Relaxed ordering is enough for this atomic because no other data is published along with the
// number.
std::atomic<std::uint32_t> g_iterations{kIterationsPbkdf2};
}

std::uint32_t iterationsPbkdf2() {
    return g_iterations.load(std::memory_order_relaxed);
}

void definirIterationsPbkdf2(std::uint32_t iterations) {
    // Zero is raised to 1 because pbkdf2Octets refuses a count of zero, which would make every
    // derivation using this setting fail.
    g_iterations.store(iterations == 0 ? 1 : iterations, std::memory_order_relaxed);
}

QString hexa(const QByteArray& octets) {
    return QString::fromLatin1(octets.toHex());
}

QString sha256Hexa(const QString& texte) {
    const QByteArray utf8 = texte.toUtf8();
    Chiffrement::Empreinte* empreinte = Chiffrement::commencerSha256();
    // The digest context is ended once on either path: abandoned here after a failed update, or
    // consumed by finirSha256 below.
    if (!Chiffrement::ajouterSha256(empreinte, utf8.constData(), utf8.size())) {
        Chiffrement::abandonnerSha256(empreinte);
        return QString();
    }
    const QByteArray octets = Chiffrement::finirSha256(empreinte);
    return octets.isEmpty() ? QString() : hexa(octets);
}

QByteArray pbkdf2Octets(const QByteArray& secret, const QByteArray& sel, std::uint32_t iterations) {
    // The upper bound, 2147483647, keeps the int conversion below from overflowing.
    if (secret.isEmpty() || sel.isEmpty() || iterations == 0 ||
        iterations > std::uint32_t(std::numeric_limits<int>::max()))
        return QByteArray();
    QByteArray sortie(32, '\0');
    if (!Chiffrement::pbkdf2Sha256(secret, sel, int(iterations), sortie)) {
        // A failed derivation may have written part of the output, so the buffer is wiped before
        // it is dropped.
        effacerOctets(sortie.data(), size_t(sortie.size()));
        return QByteArray();
    }
    return sortie;
}

QString pbkdf2Hexa(const QString& motDePasse, const QString& sel, std::uint32_t iterations) {
    // Both byte buffers are non-const so that they can be wiped once the hexadecimal text exists;
    // the wiping must stay after hexa(sortie).
    QByteArray secret = motDePasse.toUtf8();
    QByteArray sortie = pbkdf2Octets(secret, sel.toUtf8(), iterations);
    const QString texte = sortie.isEmpty() ? QString() : hexa(sortie);
    effacerOctets(secret.data(), size_t(secret.size()));
    if (!sortie.isEmpty())
        effacerOctets(sortie.data(), size_t(sortie.size()));
    return texte;
}

QString pbkdf2Hexa(const QString& motDePasse, const QString& sel) {
    return pbkdf2Hexa(motDePasse, sel, iterationsPbkdf2());
}

std::optional<QByteArray> octetsAleatoires(int n) {
    if (n < 0)
        return std::nullopt;
    QByteArray octets(n, '\0');
    if (n == 0)
        return octets;
    if (Chiffrement::aleatoire(octets.data(), n))
        return octets;
    // OpenSSL's generator failed: ask the kernel directly. Nothing weaker is ever used.
    qsizetype remplis = 0;
    while (remplis < n) {
        // getrandom may return fewer bytes than asked: if 10 of 16 arrive, the next call asks for
        // 6 at offset 10. An interrupted call is retried with no progress lost.
        const ssize_t lus = getrandom(octets.data() + remplis, size_t(n - remplis), 0);
        if (lus < 0) {
            if (errno == EINTR)
                continue;
            effacerOctets(octets.data(), size_t(octets.size()));
            return std::nullopt;
        }
        remplis += lus;
    }
    return octets;
}

QString nouveauSel() {
    const auto octets = octetsAleatoires(16);
    return octets ? hexa(*octets) : QString();
}

bool egauxTempsConstant(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // memesOctets receives a single length for both buffers, so the sizes must match before it is
    // called.
    if (x.size() != y.size())
        return false;
    return memesOctets(x.constData(), y.constData(), size_t(x.size()));
}

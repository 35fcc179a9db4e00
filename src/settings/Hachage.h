#pragma once

// Hexadecimal text, SHA-256, PBKDF2-HMAC-SHA256 and secure random bytes (OpenSSL).
//   sha256Hexa("abc")                 // 64 lowercase hexadecimal characters
//   pbkdf2Hexa(motDePasse, sel)       // "" when either is empty or the derivation fails
//   octetsAleatoires(16)              // nothing only when no secure source answered
// The PBKDF2 iteration count is a program-wide setting (600 000), lowered only by tests.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

inline constexpr std::uint32_t kIterationsPbkdf2 = 600000;

// The count every derivation of the program uses.
std::uint32_t iterationsPbkdf2();
// Set once at start (tests lower it to keep flows quick).
void definirIterationsPbkdf2(std::uint32_t iterations);

QString hexa(const QByteArray& octets);
QString sha256Hexa(const QString& texte);
// PBKDF2 over the UTF-8 bytes of both texts, 32 bytes out.
QString pbkdf2Hexa(const QString& motDePasse, const QString& sel);
QString pbkdf2Hexa(const QString& motDePasse, const QString& sel, std::uint32_t iterations);
// Raw 32 bytes of the same derivation; empty on failure.
QByteArray pbkdf2Octets(const QByteArray& secret, const QByteArray& sel, std::uint32_t iterations);

// n bytes from RAND_bytes, else from getrandom; nothing when both fail.
std::optional<QByteArray> octetsAleatoires(int n);
// 32 hexadecimal characters from 16 random bytes; "" when no random source answered.
QString nouveauSel();

// Constant-time comparison of two texts (hashes).
bool egauxTempsConstant(const QString& a, const QString& b);

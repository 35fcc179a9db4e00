#pragma once

// The 256-bit vault key that seals the sites and contacts. Its bytes are wiped when it goes.
//   std::optional<CleCoffre> cle = CleCoffre::nouvelle();   // nothing when no random source answered
//   CleCoffre::depuisOctets(b)                              // nothing unless exactly 32 bytes

#include <QByteArray>

#include <array>
#include <optional>

class CleCoffre {
public:
    static constexpr int kTaille = 32;

    static std::optional<CleCoffre> nouvelle();
    static std::optional<CleCoffre> depuisOctets(const QByteArray& octets);

    CleCoffre(const CleCoffre& autre);
    CleCoffre& operator=(const CleCoffre& autre);
    ~CleCoffre();

    const unsigned char* donnees() const { return m_octets.data(); }
    QByteArray octets() const;
    bool operator==(const CleCoffre& autre) const;

private:
    CleCoffre() = default;
    std::array<unsigned char, kTaille> m_octets{};
};

/*
 * Builds vault keys from random or given bytes, both through the size check in depuisOctets, and
 * keeps them in an array that each copy wipes when destroyed.
 */
#include "settings/CleCoffre.h"

#include "settings/Hachage.h"

#include "platform/OctetsSecrets.h"

#include <cstring>

std::optional<CleCoffre> CleCoffre::nouvelle() {
    auto octets = octetsAleatoires(kTaille);
    if (!octets)
        return std::nullopt;
    auto cle = depuisOctets(*octets);
    // The key holds its own copy by now, so the random buffer is cleared before it is freed.
    effacerOctets(octets->data(), size_t(octets->size()));
    return cle;
}

std::optional<CleCoffre> CleCoffre::depuisOctets(const QByteArray& octets) {
    if (octets.size() != kTaille)
        return std::nullopt;
    CleCoffre cle;
    std::memcpy(cle.m_octets.data(), octets.constData(), kTaille);
    return cle;
}

CleCoffre::CleCoffre(const CleCoffre& autre) : m_octets(autre.m_octets) {}

CleCoffre& CleCoffre::operator=(const CleCoffre& autre) {
    m_octets = autre.m_octets;
    return *this;
}

CleCoffre::~CleCoffre() {
    effacerOctets(m_octets.data(), m_octets.size());
}

// The destructor cannot reach this copy: the caller must wipe it, as scellerCle does.
QByteArray CleCoffre::octets() const {
    return QByteArray(reinterpret_cast<const char*>(m_octets.data()), kTaille);
}

bool CleCoffre::operator==(const CleCoffre& autre) const {
    return memesOctets(m_octets.data(), autre.m_octets.data(), kTaille);
}

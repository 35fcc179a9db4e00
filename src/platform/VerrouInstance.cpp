#include "platform/VerrouInstance.h"

#include "platform/Dossiers.h"

bool VerrouInstance::prendre(int attenteMs) {
    m_verrou = std::make_unique<QLockFile>(chemin());
    m_verrou->setStaleLockTime(0);
    return m_verrou->tryLock(attenteMs);
}

QString VerrouInstance::chemin() { return Dossiers::programme() + QStringLiteral("/corvelune.lock"); }

#pragma once

#include <QString>

// One running corvelune at a time: an advisory lock on a file of the program folder, released by
// the system when the process ends, however it ends.
//
//     VerrouInstance verrou;
//     switch (verrou.prendre(0)) { case VerrouInstance::Resultat::DejaOuvert: ... }
class VerrouInstance {
public:
    enum class Resultat {
        Pris,
        DejaOuvert, // another instance holds the lock
        Impossible, // the program folder or the lock file cannot be written: see erreur()
    };

    VerrouInstance() = default;
    ~VerrouInstance();
    VerrouInstance(const VerrouInstance&) = delete;
    VerrouInstance& operator=(const VerrouInstance&) = delete;

    // attenteMs: how long to wait for a previous instance to let go (a restart after a
    // language change waits; an ordinary launch does not).
    Resultat prendre(int attenteMs);
    // The system's reason (errno) after Impossible.
    int erreur() const { return m_erreur; }
    static QString chemin();

private:
    int m_fd = -1;
    int m_erreur = 0;
};

#pragma once

#include <QLockFile>

#include <memory>

// One running corvelune at a time: a lock file in the program folder.
class VerrouInstance {
public:
    // attenteMs: how long to wait for a previous instance to let go (a restart after a
    // language change waits; an ordinary launch does not).
    bool prendre(int attenteMs);
    static QString chemin();

private:
    std::unique_ptr<QLockFile> m_verrou;
};

#pragma once

#include <QLocalSocket>
#include <QString>

#include <sys/types.h>

// The real speech-dispatcher of the test's own runtime folder ($XDG_RUNTIME_DIR), as the
// program's connections start it there. Only that daemon is ever touched, never another one of
// the machine.
namespace DemonParoleReel {
// The daemon serving the runtime folder, from its pid file: 0 when none.
pid_t pid();
// Stops the daemon the test caused to start, and its synthesis modules with it.
void arreter();
} // namespace DemonParoleReel

// Hangs the daemon as a desktop without a sound server does: its synthesis module blocks writing
// the sound of a long sentence, and the daemon waits on the module for good from the next request
// that needs it (here a voice list). The two connections stay open as long as this object lives.
class DemonBloque {
public:
    // True once the daemon no longer answers a new client; false when it still does (its sound
    // goes somewhere on this machine) or cannot be reached.
    bool bloquer();

private:
    QLocalSocket m_client;
    QLocalSocket m_sonde;
};

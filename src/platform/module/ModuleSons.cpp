// The named sounds' module (the sound server's client libraries), opened with the first sound.
#include "platform/Sons.h"

extern "C" Q_DECL_EXPORT Sons* corvelune_creer_sons() {
    return new SonsPulse;
}

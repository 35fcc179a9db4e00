// The stream engine's module, opened with the first station or episode played.
#include "platform/LecteurMpv.h"

extern "C" Q_DECL_EXPORT LecteurFlux* corvelune_creer_lecteur_flux() {
    return new LecteurMpv;
}

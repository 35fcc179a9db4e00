#pragma once

#include <cstdlib>

#include <libspeechd.h>

// A connection of ours to speech-dispatcher, with begin, end and cancel notices sent to the given
// callbacks. As libspeechd's plain open, it starts the daemon when none answers: on a desktop
// without a screen reader nothing else starts it. nullptr when no daemon can be reached.
// Inline: the program and the voice module each open their own.
inline SPDConnection* ouvrirSpeechDispatcher(const char* composant, SPDCallback debut, SPDCallback fin,
                                             SPDCallback annulation) {
    char* erreur = nullptr;
    SPDConnection* connexion = spd_open2("corvelune", composant, nullptr, SPD_MODE_THREADED, nullptr, 1, &erreur);
    std::free(erreur);
    if (!connexion)
        return nullptr;
    connexion->callback_begin = debut;
    connexion->callback_end = fin;
    connexion->callback_cancel = annulation;
    spd_set_notification_on(connexion, SPD_BEGIN);
    spd_set_notification_on(connexion, SPD_END);
    spd_set_notification_on(connexion, SPD_CANCEL);
    return connexion;
}

#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell calls on the video downloader: `afficher`, its options list, and `arreter` at quit.
class ContratTelechargeur : public ControleurOutil {
public:
    // Cancels a running download, if any; does nothing otherwise.
    virtual void arreter() = 0;
};

#pragma once

#include "app/VersionProgramme.h"

#include <QString>

// The updater, as the shell's menu, the general options and the About box reach it.
class ContratMiseAJour {
public:
    virtual ~ContratMiseAJour() = default;

    // Starts a check and returns at once. Not silent: says it starts, and answers even when up
    // to date; when a check already runs, says so in an alert. Silent and busy: nothing.
    virtual void rechercher(bool silencieux) = 0;
    // The launch's check: says nothing unless a newer version exists.
    virtual void rechercherEnSilence() { rechercher(true); }

    // The running version: the project version of the build, "0.0" when none.
    static QString versionActuelle() { return versionProgramme(); }
};

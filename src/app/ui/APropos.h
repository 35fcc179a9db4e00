#pragma once

#include <QString>

#include <functional>

// What the About box's actions reach; an empty operation does nothing.
struct OperationsAPropos {
    std::function<void()> importerConfiguration;
    std::function<void()> afficherFichierConfiguration;
    std::function<void()> ouvrirFichierConfiguration;
    std::function<void()> rechercherMisesAJour;
};

// The About box: name, version and description; "Actions…" (Return) lists the file and
// maintenance actions, "Fermer" (Escape) closes.
void showAbout(const OperationsAPropos& operations);

// Opens the licence notes of the downloader's outside tools with the default text viewer
// (copied out of the program first, since its resources are compiled in); says so when this
// build ships none.
void lireLicencesOutils();

#pragma once

#include <QString>

// Where the updater looks and what it trusts. Built from the build settings in the program;
// tests point it at their own server and key and shorten the waits.
struct ParametresMiseAJour {
    QString adresseAnnonce;        // the notice endpoint; empty: updates not configured
    QString prefixeTelechargement; // the required beginning of an archive's address
    QString cleAnnonce;            // Base64 of the Ed25519 public key notices are signed with
    QString identifiant;           // program and system, as in an install's manifest.json
    QString executable;            // the running program's path
    int delaiTransfertMs = 12000;  // the notice request: no byte for this long
    int delaiMaxMs = 15000;        // the notice request: given up after this long
    int delaiInactiviteMs = 60000; // the archive download: no byte for this long
    int delaiEssaiMs = 15000;      // the unpacked program: its version told within this long
    // This copy was put back by the install script because the new one did not start.
    bool nouvelleNonDemarree = false;
    // This copy was started again by the install script, which could not put the new one in place.
    bool nouvelleNonInstallee = false;

    // The build settings: CORVELUNE_ADRESSE_SERVEUR, CORVELUNE_CLE_ANNONCE, CORVELUNE_IDENTIFIANT.
    static ParametresMiseAJour parDefaut();
    // The notice endpoint and download prefix of a server base address (https, or http to this
    // machine); both empty for an empty or unusable address.
    static ParametresMiseAJour pourServeur(const QString& serveur);

    bool configure() const {
        return !adresseAnnonce.isEmpty() && !prefixeTelechargement.isEmpty() && !cleAnnonce.isEmpty();
    }
};

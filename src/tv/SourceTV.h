#pragma once

#include "tv/ModeleTV.h"

#include <QString>

// Where the listings and the operators' channel lists come from. The bases are build settings;
// tests give their own local server.
struct SourceTV {
    QString baseProgramme; // the listings provider
    QString baseChaines;   // the channel-list host, account folder included
    QString baseNumeros;   // where fetched line-ups live; empty: none are fetched

    static SourceTV parDefaut();

    QString adresseProgramme(const ChoixTV& choix) const;
    QString adresseConfiguration(OperateurTV operateur) const;
    // Empty when no line-up source is configured.
    QString adresseNumeros(OperateurTV operateur) const;
};

#pragma once

#include "app/contrats/ControleurOutil.h"

// Build switch of the Contacts tool (CMake option outilContactsActif, off by default): it hides
// the home entry, the "Outils" item and the opener, the manual's chapter and the reset entry.
#ifndef CORVELUNE_OUTIL_CONTACTS_ACTIF
#define CORVELUNE_OUTIL_CONTACTS_ACTIF 0
#endif
inline constexpr bool outilContactsActif = CORVELUNE_OUTIL_CONTACTS_ACTIF != 0;

// What the shell calls on the address book: `afficher` reads the contacts afresh and shows them.
// Its factory hands it the closures that read and save the contacts of the settings.
class ContratContacts : public ControleurOutil {};

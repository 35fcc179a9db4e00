#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell calls on the document reader: `afficher` (focus on the text or the list, with
// its announcement) and `afficherOptions` ("Options du Lecteur de documents"). Nothing more.
class ContratLecteurDocuments : public ControleurOutil {};

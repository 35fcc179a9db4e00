#pragma once

#include "app/contrats/ControleurOutil.h"

// What the shell calls on the chat: `afficher` obtains a session (account pages in the home
// window when needed), joins the room and shows the chat; leaving the account pages without a
// session calls `surFermeture` itself. The chat has no options list of its own.
class ContratChat : public ControleurOutil {};

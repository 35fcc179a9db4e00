#pragma once

#include "platform/RequeteReseau.h"

#include <QString>

// A failed download said in the program's own words, in the interface language: one full
// sentence per kind of failure (time-out, refused, cut, too large, unreadable…), never Qt's text.
QString phraseReseau(const RequeteReseau::Issue& issue);

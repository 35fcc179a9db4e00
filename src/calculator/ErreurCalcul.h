#pragma once

#include <QString>

// The calculator's one error: a finished sentence, already translated, shown and spoken as is.
struct ErreurCalcul {
    QString message;
};

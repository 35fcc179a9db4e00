#pragma once

#include <QDateTime>
#include <QString>

// One calculation of the history and of the day files.
struct LigneCalcul {
    QString calcul;   // as recorded: typed and trimmed, with the last result in front when it continued
    QString resultat; // the written result
    QDateTime date;   // when it was made
};

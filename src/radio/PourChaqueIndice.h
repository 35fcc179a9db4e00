#pragma once

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

// Calls `fonction(i)` for every i below n, in blocks of `bloc` spread over the global pool: a
// world list runs each of its 58,000 names through the ICU rules. Up to one block stays on the
// calling thread.
template <class Fonction> void pourChaqueIndice(qsizetype n, Fonction&& fonction, qsizetype bloc = 2048) {
    if (n <= bloc) {
        for (qsizetype i = 0; i < n; ++i)
            fonction(i);
        return;
    }
    QList<qsizetype> debuts;
    for (qsizetype debut = 0; debut < n; debut += bloc)
        debuts.append(debut);
    QtConcurrent::blockingMap(debuts, [&](qsizetype debut) {
        for (qsizetype i = debut; i < std::min(n, debut + bloc); ++i)
            fonction(i);
    });
}

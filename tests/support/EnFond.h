#pragma once

#include <QCoreApplication>
#include <QtConcurrent>

// Runs a blocking call (a network request) on a worker while this thread keeps serving the
// local test servers, and gives its result.
template <class Fonction> auto enFond(Fonction fonction) {
    auto future = QtConcurrent::run(fonction);
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

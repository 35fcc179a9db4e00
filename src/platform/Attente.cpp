/*
 * Turns blocking waits into short nested event loops, repeated by attendreJusqua until its
 * predicate holds, time runs out or the application gives up.
 */
#include "platform/Attente.h"

#include "platform/Horloge.h"

#include <QEventLoop>
#include <QTimer>

namespace {
std::unique_ptr<Attente>& instance() {
    // The event-loop steps are the default, so courante() works before any installer call.
    static std::unique_ptr<Attente> attente = std::make_unique<AttenteBoucle>();
    return attente;
}

std::function<bool()>& abandon() {
    static std::function<bool()> f;
    return f;
}
} // namespace

Attente& Attente::courante() {
    return *instance();
}

void Attente::installer(std::unique_ptr<Attente> attente) {
    instance() = std::move(attente);
}

void Attente::definirAbandon(std::function<bool()> f) {
    abandon() = std::move(f);
}

bool Attente::abandonnee() {
    // Without a registered function, no wait is abandoned.
    return abandon() && abandon()();
}

void AttenteBoucle::pas() {
    QEventLoop boucle;
    QTimer::singleShot(int(kPasAttente * 1000), &boucle, &QEventLoop::quit);
    boucle.exec();
}

bool attendreJusqua(const std::function<bool()>& predicat, double secondes) {
    const QDateTime limite = Horloge::courante().maintenant().addMSecs(qint64(secondes * 1000));
    // Tested before the deadline and abandonment, so even a zero delay can succeed.
    if (predicat && predicat())
        return true;
    // The limit is checked between steps: 0.12 s takes three steps of 0.05 s.
    while (Horloge::courante().maintenant() < limite && !Attente::abandonnee()) {
        Attente::courante().pas();
        if (predicat && predicat())
            return true;
    }
    return false;
}

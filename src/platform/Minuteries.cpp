/*
 * Runs actions at wall-clock instants through one replaceable service held in a static pointer. In
 * the real service a QTimer only prompts a check: the wall clock decides whether the action runs
 * or the timer is armed again. The wake-up signal and a periodic comparison of two clocks, active
 * only while entries are pending, re-arm everything. The manual service has no timers and runs
 * what is due as its clock is moved forward.
 */
#include "platform/Minuteries.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {
std::unique_ptr<Minuteries>& instance() {
    static std::unique_ptr<Minuteries> minuteries;
    return minuteries;
}

// A jump of the wall clock bigger than this (against the monotonic clock) re-arms every timer.
constexpr qint64 kSautMs = 2000;
constexpr int kSurveillanceMs = 15000;

// The value alone depends on when the first call was made; only its change between two calls
// matters. Setting the wall clock one hour ahead raises it by 3600000.
qint64 ecartHorloges() {
    static QElapsedTimer monotone = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return QDateTime::currentMSecsSinceEpoch() - monotone.elapsed();
}
} // namespace

Minuteries& Minuteries::courantes() {
    if (!instance())
        instance() = std::make_unique<MinuteriesSysteme>();
    return *instance();
}

void Minuteries::installer(std::unique_ptr<Minuteries> minuteries) {
    instance() = std::move(minuteries);
}

MinuteriesSysteme::MinuteriesSysteme() : m_surveillance(new QTimer(this)) {
    m_ecartHorloges = ecartHorloges();
    connect(m_surveillance, &QTimer::timeout, this, &MinuteriesSysteme::surveillerSaut);
    // Without a system bus (containers, tests) the computer's sleep is simply not followed.
    QDBusConnection::systemBus().connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this, SLOT(reveil(bool)));
}

MinuteriesSysteme::~MinuteriesSysteme() = default;

Minuteries::Id MinuteriesSysteme::programmer(const QDateTime& echeance, std::function<void()> action) {
    const Id id = m_suivant++;
    auto* minuteur = new QTimer(this);
    minuteur->setSingleShot(true);
    minuteur->setTimerType(Qt::PreciseTimer);
    connect(minuteur, &QTimer::timeout, this, [this, id] {
        auto entree = m_entrees.find(id);
        if (entree == m_entrees.end())
            return;
        // Early (a delay longer than QTimer's range, or the clock moved back): wait on.
        if (Horloge::courante().maintenant() < entree->echeance) {
            armer(id);
            return;
        }
        // The entry goes before the action runs, so the action may program or cancel entries, and
        // cancelling its own id finds nothing. The timer is still emitting its signal here, hence
        // `deleteLater`.
        std::function<void()> action = std::move(entree->action);
        entree->minuteur->deleteLater();
        m_entrees.erase(entree);
        if (m_entrees.isEmpty())
            m_surveillance->stop();
        action();
    });
    m_entrees.insert(id, Entree{echeance, std::move(action), minuteur});
    armer(id);
    if (!m_surveillance->isActive()) {
        // Taken afresh, so that a clock change made while nothing was pending does not count as a
        // jump.
        m_ecartHorloges = ecartHorloges();
        m_surveillance->start(kSurveillanceMs);
    }
    return id;
}

void MinuteriesSysteme::annuler(Id id) {
    auto entree = m_entrees.find(id);
    if (entree == m_entrees.end())
        return;
    entree->minuteur->stop();
    entree->minuteur->deleteLater();
    m_entrees.erase(entree);
    if (m_entrees.isEmpty())
        m_surveillance->stop();
}

void MinuteriesSysteme::armer(Id id) {
    auto entree = m_entrees.find(id);
    if (entree == m_entrees.end())
        return;
    const qint64 reste = Horloge::courante().maintenant().msecsTo(entree->echeance);
    // An overdue entry gets 0 and fires once the event loop runs. The upper bound is 1073741823
    // ms, about 12.4 days: a 30-day delay times out early twice and is armed again for the rest.
    entree->minuteur->start(int(std::clamp<qint64>(reste, 0, std::numeric_limits<int>::max() / 2)));
}

void MinuteriesSysteme::rearmerTout() {
    const auto ids = m_entrees.keys();
    for (Id id : ids)
        armer(id);
}

void MinuteriesSysteme::reveil(bool avantVeille) {
    if (!avantVeille)
        rearmerTout();
}

void MinuteriesSysteme::surveillerSaut() {
    const qint64 ecart = ecartHorloges();
    if (std::abs(ecart - m_ecartHorloges) > kSautMs)
        rearmerTout();
    m_ecartHorloges = ecart;
}

Minuteries::Id MinuteriesManuelles::programmer(const QDateTime& echeance, std::function<void()> action) {
    const Id id = m_suivant++;
    m_entrees.emplace(id, Entree{echeance, std::move(action)});
    return id;
}

void MinuteriesManuelles::annuler(Id id) {
    m_entrees.erase(id);
}

void MinuteriesManuelles::avancer(qint64 secondes) {
    avancerJusqua(m_horloge.maintenant().addSecs(secondes));
}

void MinuteriesManuelles::avancerJusqua(const QDateTime& instant) {
    // The search starts over each turn because an action may add or cancel entries. The strict
    // comparison lets the lowest id win between equal instants. Advancing 20 s with entries at 10
    // s and 5 s stops the clock at 5, 10, then 20.
    for (;;) {
        auto premiere = m_entrees.end();
        for (auto it = m_entrees.begin(); it != m_entrees.end(); ++it)
            if (it->second.echeance <= instant &&
                (premiere == m_entrees.end() || it->second.echeance < premiere->second.echeance))
                premiere = it;
        if (premiere == m_entrees.end())
            break;
        // An entry already overdue runs at the current time: the clock is not moved back.
        if (premiere->second.echeance > m_horloge.maintenant())
            m_horloge.regler(premiere->second.echeance);
        std::function<void()> action = std::move(premiere->second.action);
        m_entrees.erase(premiere);
        action();
    }
    if (instant > m_horloge.maintenant())
        m_horloge.regler(instant);
}

/*
 * Gives the time through a replaceable interface: callers ask courante().maintenant(), which
 * returns the system's local time or an instant moved only by hand.
 */
#pragma once

#include <QDateTime>

#include <memory>

// Time as the program sees it; tests install a manual clock.
class Horloge {
public:
    virtual ~Horloge() = default;
    virtual QDateTime maintenant() const = 0;

    static Horloge& courante();
    // Takes ownership; must not be null, since courante() dereferences it.
    static void installer(std::unique_ptr<Horloge> horloge);
};

class HorlogeSysteme : public Horloge {
public:
    QDateTime maintenant() const override { return QDateTime::currentDateTime(); }
};

class HorlogeManuelle : public Horloge {
public:
    explicit HorlogeManuelle(QDateTime depart) : m_instant(std::move(depart)) {}
    QDateTime maintenant() const override { return m_instant; }
    void regler(const QDateTime& instant) { m_instant = instant; }
    // Negative seconds move the instant back.
    void avancer(qint64 secondes) { m_instant = m_instant.addSecs(secondes); }

private:
    QDateTime m_instant;
};

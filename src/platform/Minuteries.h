#pragma once

#include "platform/Horloge.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <map>
#include <memory>

class QTimer;

// Actions run on the main thread at a wall-clock instant (the sleep timer, the alarm, their
// delayed steps). The program's service counts real time across suspend and clock changes;
// tests install `MinuteriesManuelles`, which fires what is due when the manual clock advances.
//
//     Minuterie arret = Minuteries::courantes().programmer(fin, [this] { endormir(); });
//     arret.annuler(); // or let it go out of scope
class Minuteries {
public:
    using Id = quint64;

    virtual ~Minuteries() = default;
    // `action` runs once, on the main thread, as soon as the clock reaches `echeance`.
    virtual Id programmer(const QDateTime& echeance, std::function<void()> action) = 0;
    virtual void annuler(Id id) = 0;

    static Minuteries& courantes();
    static void installer(std::unique_ptr<Minuteries> minuteries);
};

// One pending action that is cancelled when this handle goes (move-only).
class Minuterie {
public:
    Minuterie() = default;
    Minuterie(Minuteries::Id id) : m_id(id) {}
    Minuterie(Minuterie&& autre) noexcept : m_id(std::exchange(autre.m_id, 0)) {}
    Minuterie& operator=(Minuterie&& autre) noexcept {
        if (this != &autre) {
            annuler();
            m_id = std::exchange(autre.m_id, 0);
        }
        return *this;
    }
    Minuterie(const Minuterie&) = delete;
    Minuterie& operator=(const Minuterie&) = delete;
    ~Minuterie() { annuler(); }

    bool active() const { return m_id != 0; }
    void annuler() {
        if (m_id)
            Minuteries::courantes().annuler(std::exchange(m_id, 0));
    }
    // Called by the action itself when it ran, so that the handle no longer counts as pending.
    void oublier() { m_id = 0; }

private:
    Minuteries::Id m_id = 0;
};

// The real service: one precise single-shot QTimer per action, armed from the wall clock and
// armed again after the computer wakes (logind's PrepareForSleep(false)) and when the wall clock
// jumps, since QTimer does not count suspended time.
class MinuteriesSysteme : public QObject, public Minuteries {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MinuteriesSysteme)

public:
    MinuteriesSysteme();
    ~MinuteriesSysteme() override;
    Id programmer(const QDateTime& echeance, std::function<void()> action) override;
    void annuler(Id id) override;

private slots:
    void reveil(bool avantVeille);

private:
    struct Entree {
        QDateTime echeance;
        std::function<void()> action;
        QTimer* minuteur = nullptr;
    };
    void armer(Id id);
    void rearmerTout();
    void surveillerSaut();

    QHash<Id, Entree> m_entrees;
    Id m_suivant = 1;
    QTimer* m_surveillance = nullptr;
    qint64 m_ecartHorloges = 0; // wall clock minus monotonic clock at the last check, in ms
};

// For tests: nothing fires by itself; `avancer` moves the installed `HorlogeManuelle` forward
// and runs, in order, every action that falls due on the way (those they program included).
class MinuteriesManuelles : public Minuteries {
public:
    explicit MinuteriesManuelles(HorlogeManuelle& horloge) : m_horloge(horloge) {}
    Id programmer(const QDateTime& echeance, std::function<void()> action) override;
    void annuler(Id id) override;
    void avancer(qint64 secondes);
    void avancerJusqua(const QDateTime& instant);
    int enAttente() const { return int(m_entrees.size()); }

private:
    struct Entree {
        QDateTime echeance;
        std::function<void()> action;
    };
    HorlogeManuelle& m_horloge;
    std::map<Id, Entree> m_entrees;
    Id m_suivant = 1;
};

#pragma once

#include <QString>

class QObject;

// What a long job says while it runs: a status said a moment after the job starts, and its
// progress. Both are said only while that job runs: once it has ended (`terminer`, just before
// its result or error is said), nothing of it is said any more, so a status never follows the
// result nor cuts it. A new job (`commencer`) forgets what the previous one still had waiting.
class StatutTravail {
public:
    // Waiting statuses go with `contexte`.
    explicit StatutTravail(QObject* contexte) : m_contexte(contexte) {}

    void commencer();
    void terminer() { m_enCours = false; }
    bool enCours() const { return m_enCours; }
    // Says `texte` (a status) after `delaiMs`, when this very job still runs then.
    void direPlusTard(const QString& texte, int delaiMs);
    // Progress of the job (dropped by the announcer while we are speaking), only while it runs.
    void progression(const QString& texte) const;

private:
    QObject* m_contexte;
    int m_numero = 0;
    bool m_enCours = false;
};

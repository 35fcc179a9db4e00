#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The TV guide's one translator: programme titles and summaries from French into the interface
// language, in batches of 10 through the machine's engine (`Traducteur`), each text at most once
// per run. After a failure it retries once (when a window asked), then gives up quietly for the
// rest of the run. Main thread only.
class TraducteurTV {

public:
    using Progression = std::function<void(int pourcent)>;
    using Fin = std::function<void()>;

    static constexpr int kTailleLot = 10;

    static TraducteurTV& partage();
    TraducteurTV(const TraducteurTV&) = delete;
    TraducteurTV& operator=(const TraducteurTV&) = delete;

    // Translation is wanted: the interface is not French, the engine has the language and
    // translation has not failed for good.
    bool actif();
    QString traduction(const QString& texte) const { return m_memoire.value(texte, texte); }
    bool estTraduit(const QString& texte) const { return m_memoire.contains(texte); }
    void garderTexteFrancais(const QString& texte);
    // Translates what is missing, then calls `fin` exactly once (at once when there is nothing
    // to do). `avecFenetre`: a window asked, so a first failure is retried once.
    void traduireTextes(const QStringList& textes, bool avecFenetre, Progression progression, Fin fin);

    bool indisponible() const { return m_indisponible; }
    bool enCours(const QString& texte) const { return m_enCours.contains(texte); }
    // Forgets everything (tests; a new interface language).
    void reinitialiser();

private:
    TraducteurTV() = default;
    void traduireLots(const QStringList& textes, const QString& langue, Progression progression,
                      std::function<void(bool)> fin);

    QHash<QString, QString> m_memoire;
    QSet<QString> m_enCours;
    bool m_indisponible = false;
    bool m_demandeFaite = false;
};

/*
 * Translates listing texts in batches and remembers the results in `m_memoire`. `traduireTextes`
 * keeps only the texts that are neither known nor already requested, and `traduireLots` sends them
 * one batch at a time, each batch starting when the previous one has answered. A failure can lead
 * to one retry, then switches translation off until `reinitialiser`. The remembered texts are not
 * keyed by language, so they must be cleared before another language is used.
 */
#include "tv/TraducteurTV.h"

#include "app/Langue.h"
#include "platform/Traducteur.h"

#include <memory>

TraducteurTV& TraducteurTV::partage() {
    // The instance is never deleted, so it remains valid while other static objects are destroyed
    // at exit.
    static TraducteurTV* instance = new TraducteurTV();
    return *instance;
}

bool TraducteurTV::actif() {
    const Langue langue = langueCourante();
    return langue != Langue::francais && !m_indisponible && Traducteur::courant().disponible(codeLangue(langue));
}

void TraducteurTV::garderTexteFrancais(const QString& texte) {
    // Mapping a text to itself makes `traduireTextes` skip it. A translation already stored is
    // left alone.
    if (!m_memoire.contains(texte))
        m_memoire.insert(texte, texte);
}

void TraducteurTV::reinitialiser() {
    m_memoire.clear();
    m_enCours.clear();
    m_indisponible = false;
    m_demandeFaite = false;
}

void TraducteurTV::traduireTextes(const QStringList& textes, bool avecFenetre, Progression progression, Fin fin) {
    if (!actif()) {
        fin();
        return;
    }
    QStringList candidats;
    QSet<QString> vus;
    for (const QString& texte : textes) {
        if (texte.isEmpty() || m_memoire.contains(texte) || m_enCours.contains(texte) || vus.contains(texte))
            continue;
        vus.insert(texte);
        candidats.append(texte);
    }
    // Completion comes at once here, even if another call is still waiting for some of these
    // texts.
    if (candidats.isEmpty()) {
        fin();
        return;
    }
    // The texts are marked before the first batch goes out, so a call made meanwhile does not
    // request them again.
    m_enCours.unite(vus);
    const QString langue = codeLangue(langueCourante());
    // Whatever happens, the texts leave `enCours` and the completion comes once.
    auto terminer = [this, candidats, fin] {
        for (const QString& texte : candidats)
            m_enCours.remove(texte);
        fin();
    };
    traduireLots(candidats, langue, progression,
                 [this, candidats, langue, progression, avecFenetre, terminer](bool reussi) {
                     if (reussi) {
                         terminer();
                         return;
                     }
                     // The flag allows one retry between resets, shared by all calls, and only for
                     // callers that pass `avecFenetre`. The retry starts again from the first
                     // text, so progress returns to 0.
                     if (!m_demandeFaite && avecFenetre) {
                         // No language can be fetched here: the request step ends at once, and
                         // the same batches are tried once more.
                         m_demandeFaite = true;
                         traduireLots(candidats, langue, progression, [this, terminer](bool encore) {
                             if (!encore)
                                 m_indisponible = true;
                             terminer();
                         });
                         return;
                     }
                     // From now on `actif` is false, and later calls complete without sending
                     // anything.
                     m_indisponible = true;
                     terminer();
                 });
}

void TraducteurTV::traduireLots(const QStringList& textes, const QString& langue, Progression progression,
                                std::function<void(bool)> fin) {
    if (progression)
        progression(0);
    auto lot = std::make_shared<std::function<void(qsizetype)>>();
    *lot = [this, textes, langue, progression, fin, lot](qsizetype debut) {
        if (debut >= textes.size()) {
            *lot = nullptr; // ends the cycle that keeps this closure alive
            fin(true);
            return;
        }
        const QStringList tranche = textes.mid(debut, kTailleLot);
        Traducteur::courant().traduire(
            tranche, langue,
            [this, textes, tranche, debut, progression, fin, lot](const std::optional<QStringList>& r) {
                // Results are paired by position, so a reply of another length cannot be used.
                // Batches stored earlier stay in `m_memoire`.
                if (!r || r->size() != tranche.size()) {
                    *lot = nullptr;
                    fin(false);
                    return;
                }
                for (qsizetype i = 0; i < tranche.size(); ++i)
                    m_memoire.insert(tranche.at(i), r->at(i));
                const qsizetype faits = debut + tranche.size();
                // Progress counts texts, not batches: 50 done out of 120 gives 41, and the last
                // batch gives 100.
                if (progression)
                    progression(int(faits * 100 / textes.size()));
                const auto suite = *lot; // the closure may end the cycle while it runs
                suite(faits);
            });
    };
    // A copy is called because the closure may clear `*lot` while running, which would destroy the
    // very function being executed.
    const auto premier = *lot;
    premier(0);
}

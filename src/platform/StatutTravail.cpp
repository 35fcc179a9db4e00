#include "platform/StatutTravail.h"

#include "platform/Annonceur.h"

#include <QTimer>

void StatutTravail::commencer() {
    ++m_numero;
    m_enCours = true;
}

void StatutTravail::direPlusTard(const QString& texte, int delaiMs) {
    if (!m_enCours)
        return;
    const int numero = m_numero;
    // The timer goes with the context, and the context owns this object or outlives it.
    QTimer::singleShot(delaiMs, m_contexte, [this, numero, texte] {
        if (m_enCours && m_numero == numero)
            Annonceur::annoncer(texte);
    });
}

void StatutTravail::progression(const QString& texte) const {
    if (m_enCours)
        Annonceur::annoncer(texte, Annonceur::Priorite::Progression);
}

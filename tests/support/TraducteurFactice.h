#pragma once

// A translation engine for tests: answers each batch later on the event loop with "[<code>] "
// before every text, records the batches it received, and fails the batches a test names.

#include "platform/Traducteur.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimer>

class TraducteurFactice : public Traducteur {
public:
    QSet<QString> langues{QStringLiteral("es")};
    // Batch numbers (from 0, counted over the engine's life) that fail.
    QSet<int> lotsEnEchec;
    // Every batch ever asked, in order.
    QList<QStringList> lots;
    // When true, batches wait until `repondre()` is called.
    bool manuel = false;

    bool disponible(const QString& langue) override { return langues.contains(langue); }

    void traduire(const QStringList& textes, const QString& langue, Fin fin) override {
        const int numero = int(lots.size());
        lots.append(textes);
        auto reponse = [this, textes, langue, numero, fin] {
            if (lotsEnEchec.contains(numero)) {
                fin(std::nullopt);
                return;
            }
            QStringList traduits;
            for (const QString& texte : textes)
                traduits.append(QLatin1Char('[') + langue + QStringLiteral("] ") + texte);
            fin(traduits);
        };
        if (manuel)
            m_attente.append(reponse);
        else
            QTimer::singleShot(0, QCoreApplication::instance(), reponse);
    }

    // Answers the batches held back, in order.
    void repondre() {
        const auto attente = std::move(m_attente);
        m_attente.clear();
        for (const auto& reponse : attente)
            reponse();
    }
    qsizetype enAttente() const { return m_attente.size(); }

private:
    QList<std::function<void()>> m_attente;
};

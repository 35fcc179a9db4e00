#pragma once

// What the tests of the site flows share: a settings object that starts with no settings file,
// and the flows' context over it, which records every status line and counts the list reloads.
// A test class takes it as a second base:
//     class TestImport : public QObject, protected BancReglages { … void init() { repartirSansFichier(); } };

#include "settings/ContexteSites.h"
#include "settings/Reglages.h"

#include <QFile>
#include <QStringList>

#include <memory>

class BancReglages {
protected:
    std::unique_ptr<Reglages> m_reglages;
    QStringList m_statuts;
    int m_rechargements = 0;

    void repartirSansFichier() {
        m_reglages = std::make_unique<Reglages>();
        QFile::remove(m_reglages->cheminFichier());
        m_statuts.clear();
        m_rechargements = 0;
    }

    ContexteSites contexte() {
        return ContexteSites{*m_reglages,
                             nullptr,
                             [this](std::optional<int>) { ++m_rechargements; },
                             [this](const QString& texte) { m_statuts << texte; },
                             {}};
    }
};

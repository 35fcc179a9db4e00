#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Translates batches of French texts on this machine. A batch gives one result per text, in
// order, or fails as a whole. The application installs the real engine; tests install a fake.
class Traducteur {
public:
    using Fin = std::function<void(const std::optional<QStringList>& resultats)>;

    virtual ~Traducteur() = default;

    // Whether French can be translated into the language of this code ("es"…).
    virtual bool disponible(const QString& langue) = 0;
    // Translates `textes` into `langue`; `fin` comes once, later, on this thread.
    virtual void traduire(const QStringList& textes, const QString& langue, Fin fin) = 0;

    static Traducteur& courant();
    static void installer(std::unique_ptr<Traducteur> traducteur);
};

// The engine that knows no language: every language is unavailable.
class TraducteurAbsent : public Traducteur {
public:
    bool disponible(const QString&) override { return false; }
    void traduire(const QStringList&, const QString&, Fin fin) override;
};

#pragma once

#include "platform/Traducteur.h"

#include <QHash>
#include <QObject>

// Apertium's French to Spanish pair (Debian's apertium and apertium-fr-es). One `apertium -u
// fr-es` process per batch: texts on its standard input, one per line, never in its arguments.
// A batch fails when the process does not start, ends badly, gives another number of lines or
// takes more than 30 seconds (it is then killed). A batch still running at quit is killed.
class TraducteurApertium : public QObject, public Traducteur {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TraducteurApertium)

public:
    static constexpr int kDelaiMs = 30'000;

    TraducteurApertium();
    ~TraducteurApertium() override;

    bool disponible(const QString& langue) override;
    void traduire(const QStringList& textes, const QString& langue, Fin fin) override;

    // One line per text: inner line breaks become spaces, NUL characters go.
    static QByteArray entree(const QStringList& textes);
    // The output's lines, or none when their number is not `attendus`.
    static std::optional<QStringList> sortie(const QByteArray& octets, qsizetype attendus);

private:
    QHash<QString, bool> m_disponible;
};

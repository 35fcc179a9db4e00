#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The SHA-256 sums a release publishes beside its files: one "hex  name" line per file (a "*"
// before the name, for binary mode, is allowed). Lines that are not such a pair are skipped.
// Names map to the 32 raw bytes of their digest.
QHash<QString, QByteArray> lireSommes(const QByteArray& contenu);

// Both 32 bytes long and equal, compared in constant time.
bool empreintesEgales(const QByteArray& obtenue, const QByteArray& attendue);

#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class QIODevice;

// Unpacks a gzip file the way gunzip does: every member in turn, trailing zero bytes ignored;
// truncated, empty or non-gzip input, or anything after the last member, fails.
namespace Gunzip {

constexpr qint64 kSortieMax = qint64(2) * 1024 * 1024 * 1024;
// Exit statuses of `decompresserFichier` when the output would pass its cap, and when it could
// not be written (the errno is then given back).
constexpr int kTropGrand = 2;
constexpr int kEcriture = 3;

// Reads `entree` to its end and writes the unpacked bytes to `sortie`; false on any fault,
// when the output would pass `sortieMax` (`tropGrand` then says so), or when `arret` becomes true.
bool decompresser(QIODevice& entree, QIODevice& sortie, qint64 sortieMax = kSortieMax,
                  const std::atomic_bool* arret = nullptr, bool* tropGrand = nullptr);

// The archive unpacked to `destination` (written under a temporary name, put in place only
// when complete, removed otherwise): 0 on success, `kTropGrand` past `sortieMax`, `kEcriture`
// with `*erreurEcriture` set when the output could not be written, 1 on any other failure.
int decompresserFichier(const QString& archive, const QString& destination, const std::atomic_bool* arret = nullptr,
                        qint64 sortieMax = kSortieMax, int* erreurEcriture = nullptr);

} // namespace Gunzip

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
// Exit status of `decompresserFichier` when the output would pass its cap.
constexpr int kTropGrand = 2;

// Reads `entree` to its end and writes the unpacked bytes to `sortie`; false on any fault,
// when the output would pass `sortieMax` (`tropGrand` then says so), or when `arret` becomes true.
bool decompresser(QIODevice& entree, QIODevice& sortie, qint64 sortieMax = kSortieMax,
                  const std::atomic_bool* arret = nullptr, bool* tropGrand = nullptr);

// The archive unpacked to `destination` (written under a temporary name, put in place only
// when complete): 0 on success, `kTropGrand` past `sortieMax`, 1 on any other failure.
int decompresserFichier(const QString& archive, const QString& destination, const std::atomic_bool* arret = nullptr,
                        qint64 sortieMax = kSortieMax);

} // namespace Gunzip

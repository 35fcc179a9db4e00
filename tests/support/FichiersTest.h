#pragma once

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

// The small files a test prepares on disk or checks there.

// The file's bytes; `siAbsent` when it cannot be read (a test that must tell a missing file from
// an empty one gives a marker such as "<absent>").
QByteArray lireFichier(const QString& chemin, const QByteArray& siAbsent = QByteArray());

// Writes `contenu` over the file, creating its folder first; the test fails when it cannot.
void ecrireFichier(const QString& chemin, const QByteArray& contenu);

// The file's permission bits as the system has them (0600…); -1 when it does not exist.
int modeFichier(const QString& chemin);

// The disk fills up `marge` bytes past the current end of `chemin` (or of an empty file), for as
// long as this lives: a write that crosses the limit is cut short and the next one fails (EFBIG),
// as on a full disk. Works for any user, root included.
class DisquePresquePlein {
public:
    DisquePresquePlein(const QString& chemin, qint64 marge);
    ~DisquePresquePlein();
    DisquePresquePlein(const DisquePresquePlein&) = delete;
    DisquePresquePlein& operator=(const DisquePresquePlein&) = delete;

private:
    struct rlimit m_avant {};
};

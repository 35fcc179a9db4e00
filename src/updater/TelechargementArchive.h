#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// Downloads an update archive into a new file (0600), hashing it as it arrives, and proves it is
// the one the signed notice names: exactly `taille` bytes with that SHA-256. A download that
// announces or brings more than `taille` bytes is stopped at once, and one that takes longer
// than its size allows ends too. The file takes its name only once proven; a download that
// fails or is refused, or whose object is destroyed (no call back then), leaves nothing.
class TelechargementArchive : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelechargementArchive)

public:
    enum class Resultat {
        Authentique,
        Echec,         // no answer, an error or a status other than 200
        Delai,         // silent for the idle time, or slower than the deadline its size allows
        NonRange,      // the file could not be created or written (`erreurEcriture` says why)
        NonAuthentique // more or fewer bytes, or another digest
    };

    explicit TelechargementArchive(QObject* parent = nullptr);
    ~TelechargementArchive() override;

    // `sha256` in lower-case hexadecimal. `fin` is called once on this thread (before this
    // returns when the file cannot be created).
    void demarrer(const QUrl& adresse, const QString& fichier, qint64 taille, const QString& sha256,
                  int delaiInactiviteMs, std::function<void(Resultat)> fin);

    // The errno of the failed write behind `NonRange`.
    int erreurEcriture() const { return m_erreurEcriture; }

private:
    QNetworkAccessManager* m_reseau;
    int m_erreurEcriture = 0;
};

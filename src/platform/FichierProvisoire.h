#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <utility>

// A file written beside its final name and renamed over it in one step once whole (and accepted,
// for a download): the destination never holds part of one, and what is not renamed is removed
// (`abandonner`, or the destructor). A failed call keeps its errno for the caller to say the
// system's reason (`phraseErreurSysteme`).
// Unlike QSaveFile it does not wait for the disk before the rename: these files are large and
// can be fetched or unpacked again, and that wait took longer than writing them. The disk is
// asked to start writing as the bytes come, and the wait for it runs in the background after
// the rename.
class FichierProvisoire {
public:
    explicit FichierProvisoire(QString destination);
    ~FichierProvisoire(); // a file never renamed is removed
    FichierProvisoire(const FichierProvisoire&) = delete;
    FichierProvisoire& operator=(const FichierProvisoire&) = delete;

    // Creates the file beside the destination, readable by the user alone.
    bool ouvrir();
    bool ecrire(const char* octets, qint64 taille);
    // Gives the file its final mode (0755 for a program, else 0600) and renames it over the destination.
    bool valider(bool executable = false);
    void abandonner();

    // Removes what runs ended before their rename (a crash, a kill, a power cut) left beside
    // `destination`: only names this class creates for it, and never one being written now by
    // this process.
    static void retirerRestes(const QString& destination);

    bool estOuvert() const { return m_fd >= 0; }
    qint64 ecrits() const { return m_ecrits; }
    const QString& destination() const { return m_destination; }
    // The errno of the last call that failed, 0 when none did.
    int erreur() const { return m_erreur; }

private:
    bool echouer();
    void oublier(); // no longer open under its temporary name
    static void garderSurLeDisque(int fd, const QByteArray& dossier);

    QString m_destination;
    QByteArray m_provisoire;
    std::pair<quint64, quint64> m_identite; // device and inode, while open
    int m_fd = -1;
    qint64 m_ecrits = 0;
    qint64 m_lances = 0; // bytes the disk was already asked to write
    int m_erreur = 0;
};

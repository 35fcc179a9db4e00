#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A tool, or the archive it comes in, written beside its final name and renamed over it in one
// step once whole (and verified, for a download): the tools folder never holds part of one.
// Unlike QSaveFile it does not wait for the disk before the rename: these files are large and
// can be fetched again, and that wait took longer than writing them. The disk is asked to start
// writing as the bytes come, and the wait for it runs in the background after the rename.
class EcritureOutil {
public:
    explicit EcritureOutil(QString destination);
    ~EcritureOutil(); // a file never renamed is removed
    EcritureOutil(const EcritureOutil&) = delete;
    EcritureOutil& operator=(const EcritureOutil&) = delete;

    // Creates the file beside the destination, readable by the user alone.
    bool ouvrir();
    bool ecrire(const char* octets, qint64 taille);
    // Gives the file its final mode (0755 for a tool, else 0600) and renames it over the destination.
    bool valider(bool executable);
    void abandonner();

    // Why the last call failed, in the interface language.
    const QString& erreur() const { return m_erreur; }

private:
    bool echouer();
    static void garderSurLeDisque(int fd, const QByteArray& dossier);

    QString m_destination;
    QByteArray m_provisoire;
    int m_fd = -1;
    qint64 m_ecrits = 0;
    qint64 m_lances = 0; // bytes the disk was already asked to write
    QString m_erreur;
};

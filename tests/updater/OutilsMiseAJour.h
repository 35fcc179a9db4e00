#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct evp_pkey_st;

// An Ed25519 key pair made for one test, standing for the publisher's.
class CleTest {
public:
    CleTest();
    ~CleTest();
    QString publiqueBase64() const;
    QByteArray signer(const QByteArray& message) const;

private:
    std::unique_ptr<evp_pkey_st, void (*)(evp_pkey_st*)> m_cle;
};

// A notice as the publishing tool writes it: the first line, the field lines, then the
// signature line over everything before it.
QString annonceSignee(const CleTest& cle, const QStringList& champs,
                      const QString& entete = QStringLiteral("corvelune-mise-a-jour 2"));

// One entry of a hand-made zip (Unix attributes): a folder when the name ends in "/".
struct EntreeZip {
    QByteArray nom;
    QByteArray donnees;
    unsigned mode = 0100644; // full st_mode: the kind of entry and its permissions
    bool compresse = false;  // deflated, else stored
};
QByteArray archiveZip(const QList<EntreeZip>& entrees);

// A stub program that starts here: with "--version" it answers "corvelune <version>", and it
// always exits 0.
QByteArray programmeQuiDemarre(const QString& version);

// The archive of a proper new version: "corvelune/bin/corvelune" (an executable whose content
// is `corps`, by default `programmeQuiDemarre(version)`) and "corvelune/manifest.json".
QList<EntreeZip> entreesProgramme(const QString& version, const QString& identifiant, const QByteArray& corps = {});

QString sha256Hexa(const QByteArray& donnees);

// An install folder as the installer makes it: "<dossier>/bin/corvelune", its manifest and the
// installer's mark. Returns the program's path.
QString installerProgramme(const QString& dossier, const QString& version, const QString& identifiant,
                           const QByteArray& corps = "#!/bin/sh\nexit 0\n");

// The bytes of a file; empty when it cannot be read.
QByteArray lire(const QString& chemin);

// Every path under `dossier`, relative, sorted (links not followed).
QStringList arborescence(const QString& dossier);

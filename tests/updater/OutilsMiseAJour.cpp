/*
 * Makes the material the update tests work on: signed notices, zip archives written field by
 * field, and install folders on disk, with helpers to read files and trees back. CleTest generates
 * a fresh key pair; annonceSignee signs the text it has put together, and publiqueBase64 gives the
 * half a reader needs to check it. entreesProgramme lists the entries that archiveZip lays out as
 * bytes. The archive and the installed folder get their manifest from the same function, so both
 * have the same form.
 */
#include "OutilsMiseAJour.h"

#include "support/ServeurHttpTest.h"
#include "updater/EmplacementProgramme.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <zlib.h>

namespace {
// Zip numbers are little-endian, low byte first. Only the low 16 bits are written; anything above
// is dropped.
void ajouter16(QByteArray& sortie, quint32 valeur) {
    sortie += char(valeur & 0xff);
    sortie += char((valeur >> 8) & 0xff);
}
// The low half goes first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void ajouter32(QByteArray& sortie, quint32 valeur) {
    ajouter16(sortie, valeur & 0xffff);
    ajouter16(sortie, valeur >> 16);
}
// Raw deflate, as zip entries hold it.
QByteArray deflation(const QByteArray& donnees) {
    // In zlib's convention a negative window size means no zlib header and no trailing checksum,
    // which a zip entry must not contain.
    return compresserDeflate(donnees, -15, Z_BEST_COMPRESSION);
}
} // namespace

// The pointer starts null with its deleter already set, so the key received from OpenSSL by
// reset() is freed with EVP_PKEY_free.
CleTest::CleTest() : m_cle(nullptr, &EVP_PKEY_free) {
    EVP_PKEY_CTX* contexte = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* cle = nullptr;
    EVP_PKEY_keygen_init(contexte);
    EVP_PKEY_keygen(contexte, &cle);
    EVP_PKEY_CTX_free(contexte);
    m_cle.reset(cle);
}

CleTest::~CleTest() = default;

QString CleTest::publiqueBase64() const {
    // A raw Ed25519 public key is 32 bytes, which makes 44 base64 characters ending in one "=".
    QByteArray brute(32, '\0');
    size_t longueur = 32;
    EVP_PKEY_get_raw_public_key(m_cle.get(), reinterpret_cast<unsigned char*>(brute.data()), &longueur);
    return QString::fromLatin1(brute.toBase64());
}

QByteArray CleTest::signer(const QByteArray& message) const {
    QByteArray signature(64, '\0');
    size_t longueur = 64;
    EVP_MD_CTX* contexte = EVP_MD_CTX_new();
    // The digest stays null because Ed25519 does its own hashing; OpenSSL accepts it only in this
    // form, with the whole message given to EVP_DigestSign in one call.
    EVP_DigestSignInit(contexte, nullptr, nullptr, nullptr, m_cle.get());
    EVP_DigestSign(contexte, reinterpret_cast<unsigned char*>(signature.data()), &longueur,
                   reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    EVP_MD_CTX_free(contexte);
    return signature;
}

QString annonceSignee(const CleTest& cle, const QStringList& champs, const QString& entete) {
    QString message = entete + QLatin1Char('\n');
    for (const QString& ligne : champs)
        message += ligne + QLatin1Char('\n');
    // The signed bytes include the newline that ends the last field, but nothing of the signature
    // line itself.
    return message + QStringLiteral("signature ") + QString::fromLatin1(cle.signer(message.toUtf8()).toBase64()) +
           QLatin1Char('\n');
}

QByteArray archiveZip(const QList<EntreeZip>& entrees) {
    QByteArray sortie;
    QByteArray central;
    for (const EntreeZip& entree : entrees) {
        // The checksum covers the content before compression, also for a deflated entry.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(entree.donnees.constData()), uInt(entree.donnees.size())));
        const QByteArray donnees = entree.compresse ? deflation(entree.donnees) : entree.donnees;
        const quint32 methode = entree.compresse ? 8 : 0;
        // Taken before the local header is written: the central record below must point to the
        // first byte of that header.
        const quint32 position = quint32(sortie.size());
        ajouter32(sortie, 0x04034b50);
        ajouter16(sortie, 20);      // version needed
        ajouter16(sortie, 0);       // flags
        ajouter16(sortie, methode); // stored or deflated
        ajouter16(sortie, 0);       // time
        ajouter16(sortie, 0x21);    // date: 1980-01-01
        ajouter32(sortie, crc);
        // Compressed size first, then the original size; the two are equal for a stored entry.
        ajouter32(sortie, quint32(donnees.size()));
        ajouter32(sortie, quint32(entree.donnees.size()));
        ajouter16(sortie, quint32(entree.nom.size()));
        ajouter16(sortie, 0);
        sortie += entree.nom + donnees;

        // The central record repeats the local fields and is collected apart, because the
        // directory has to follow all the entries.
        ajouter32(central, 0x02014b50);
        ajouter16(central, (3 << 8) | 20); // made by Unix
        ajouter16(central, 20);
        ajouter16(central, 0);
        ajouter16(central, methode);
        ajouter16(central, 0);
        ajouter16(central, 0x21);
        ajouter32(central, crc);
        ajouter32(central, quint32(donnees.size()));
        ajouter32(central, quint32(entree.donnees.size()));
        ajouter16(central, quint32(entree.nom.size()));
        ajouter16(central, 0); // extra
        ajouter16(central, 0); // comment
        ajouter16(central, 0); // disk
        ajouter16(central, 0); // internal attributes
        // Unix modes sit in the upper 16 bits: 0100755 is 0x81ED, written as 0x81ED0000.
        ajouter32(central, quint32(entree.mode) << 16);
        ajouter32(central, position);
        central += entree.nom;
    }
    // Read before the directory is appended, since the end record gives the offset where it
    // starts.
    const quint32 debutCentral = quint32(sortie.size());
    sortie += central;
    ajouter32(sortie, 0x06054b50);
    ajouter16(sortie, 0);
    ajouter16(sortie, 0);
    // Entries on this disk, then entries in total: the same number, as the archive is in one
    // piece.
    ajouter16(sortie, quint32(entrees.size()));
    ajouter16(sortie, quint32(entrees.size()));
    ajouter32(sortie, quint32(central.size()));
    ajouter32(sortie, debutCentral);
    ajouter16(sortie, 0);
    return sortie;
}

static QByteArray manifeste(const QString& version, const QString& identifiant) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("identifiant"), identifiant}, {QStringLiteral("version"), version}})
        .toJson();
}

QByteArray programmeQuiDemarre(const QString& version) {
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'corvelune " + version.toUtf8() + "'; fi\nexit 0\n";
}

// An empty `corps` selects the stub program, so an archive with an empty executable cannot be
// asked for here.
QList<EntreeZip> entreesProgramme(const QString& version, const QString& identifiant, const QByteArray& corps) {
    return {
        {"corvelune/", {}, 040755},
        {"corvelune/bin/", {}, 040755},
        {"corvelune/bin/corvelune", corps.isEmpty() ? programmeQuiDemarre(version) : corps, 0100755},
        {"corvelune/manifest.json", manifeste(version, identifiant), 0100644},
    };
}

QString sha256Hexa(const QByteArray& donnees) {
    return QString::fromLatin1(QCryptographicHash::hash(donnees, QCryptographicHash::Sha256).toHex());
}

QString installerProgramme(const QString& dossier, const QString& version, const QString& identifiant,
                           const QByteArray& corps) {
    QDir().mkpath(dossier + QStringLiteral("/bin"));
    QFile programme(dossier + QStringLiteral("/bin/corvelune"));
    programme.open(QIODevice::WriteOnly);
    programme.write(corps);
    // Closing writes out the buffered bytes before the program is made executable. The two other
    // files are closed when their QFile objects go out of scope.
    programme.close();
    programme.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile fichier(dossier + QStringLiteral("/manifest.json"));
    fichier.open(QIODevice::WriteOnly);
    fichier.write(manifeste(version, identifiant));
    QFile marque(dossier + QLatin1Char('/') + QLatin1String(EmplacementProgramme::kMarqueur));
    marque.open(QIODevice::WriteOnly);
    marque.write("installé par le test\n");
    return programme.fileName();
}

QByteArray lire(const QString& chemin) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

QStringList arborescence(const QString& dossier) {
    QStringList chemins;
    // Hidden and system entries are included so that a leftover dot file or broken link shows up
    // in a comparison.
    QDirIterator it(dossier, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir racine(dossier);
    while (it.hasNext())
        chemins << racine.relativeFilePath(it.next());
    // The iterator promises no order; sorting lets two listings be compared directly.
    chemins.sort();
    return chemins;
}

// Speed of an update on a generated 50 MB, 1 500-file archive served from this machine: the
// download with its hashing and writing (target under 1 s), the hashing against OpenSSL's own
// SHA-256 in the same run (target 90 % or more), and the unpacking with the content checks
// (target under 1 s). Prints its figures.
#include "MesuresBench.h"
#include "platform/EmpreinteSha256.h"
#include "updater/DeballageArchive.h"
#include "updater/EmplacementProgramme.h"
#include "updater/TelechargementArchive.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <cstdio>

namespace {
// Counts the random files only: 1 499 under donnees and the program in bin. The folders and the
// manifest come on top.
constexpr int kFichiers = 1500;
constexpr qint64 kTotal = 50LL * 1000 * 1000;

// Writes one entry in the order libarchive needs: name, mode and size first, then the header, then
// the data. The mode carries the file type too: 040755 is a folder, 0100644 a plain file, 0100755
// an executable one. Folders pass empty data and stop at the header.
void ajouter(archive* a, const QByteArray& nom, const QByteArray& donnees, unsigned mode) {
    archive_entry* entree = archive_entry_new();
    archive_entry_set_pathname(entree, nom.constData());
    archive_entry_set_mode(entree, mode);
    archive_entry_set_size(entree, donnees.size());
    archive_write_header(a, entree);
    if (!donnees.isEmpty())
        archive_write_data(a, donnees.constData(), size_t(donnees.size()));
    archive_entry_free(entree);
}

// Stored entries of random bytes, as compressed program files look to the unpacker.
QByteArray archiveGeneree() {
    QByteArray sortie;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_zip_set_compression_store(a);
    // Asks for no padding after the last block, so the buffer ends where the zip does.
    archive_write_set_bytes_in_last_block(a, 1);
    // libarchive hands each finished block to this callback, which appends it to sortie and
    // returns the number of bytes taken; a smaller number would count as a short write. sortie
    // must outlive the archive object, since closing still writes to it.
    archive_write_open(
        a, &sortie, nullptr,
        [](archive*, void* tampon, const void* donnees, size_t taille) -> la_ssize_t {
            static_cast<QByteArray*>(tampon)->append(static_cast<const char*>(donnees), qsizetype(taille));
            return la_ssize_t(taille);
        },
        nullptr);
    ajouter(a, "corvelune/", {}, 040755);
    ajouter(a, "corvelune/bin/", {}, 040755);
    ajouter(a, "corvelune/donnees/", {}, 040755);
    // The identifier and version must match the ones given to contenuConforme in main, or the
    // unpacked content is refused.
    ajouter(a, "corvelune/manifest.json", R"({"identifiant": "corvelune.bench", "version": "2.0"})", 0100644);
    // Integer division: 50 000 000 / 1 500 gives 33 333 bytes per file, so the total falls just
    // under 50 MB.
    const qint64 parFichier = kTotal / kFichiers;
    QByteArray donnees(parFichier, Qt::Uninitialized);
    for (int i = 0; i < kFichiers - 1; ++i) {
        // The buffer is refilled for each file, so the contents differ from one to the next.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(donnees.data()), donnees.size() / 4);
        ajouter(a, "corvelune/donnees/f" + QByteArray::number(i), donnees, 0100644);
    }
    ajouter(a, "corvelune/bin/corvelune", donnees, 0100755);
    // Closing writes the zip's central directory through the callback, so it has to come before
    // sortie is returned.
    archive_write_close(a);
    archive_write_free(a);
    return sortie;
}

// Prints one aligned figure and records the same verdict with objectif. The caller decides what
// counts as met, as some figures have a ceiling and others a floor.
void chiffre(const char* quoi, double valeur, const char* unite, bool tenu) {
    std::printf("%-40s %10.1f %s  %s\n", quoi, valeur, unite, tenu ? "ok" : "TOO SLOW");
    objectif(tenu, quoi);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;
    const QByteArray archive = archiveGeneree();
    // Computed with Qt's own hash, so the expected digest doesn't come from the EmpreinteSha256
    // class measured below.
    const QString empreinte =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    std::printf("archive: %.1f MB, %d files\n", double(archive.size()) / 1e6, kFichiers + 3);

    // The loopback server: one answer with a Content-Length, written as fast as the socket takes it.
    QTcpServer serveur;
    // Port 0 lets the system choose a free port; the download address is then built from
    // serverPort().
    serveur.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&serveur, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = serveur.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &archive] {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(archive.size()) +
                          "\r\nConnection: close\r\n\r\n");
            socket->write(archive);
            // disconnectFromHost closes only once the pending bytes are written, so the whole
            // archive goes out first.
            socket->disconnectFromHost();
        });
    });

    TelechargementArchive telechargement;
    const QString fichier = dossier.filePath(QStringLiteral("mise-a-jour.zip"));
    bool fini = false;
    TelechargementArchive::Resultat resultat{};
    QElapsedTimer chrono;
    chrono.start();
    telechargement.demarrer(QUrl(QStringLiteral("http://127.0.0.1:%1/c.zip").arg(serveur.serverPort())), fichier,
                            archive.size(), empreinte, 60000, [&](TelechargementArchive::Resultat r) {
                                resultat = r;
                                fini = true;
                            });
    // The server lives in this same thread, so its signals are delivered only while events are
    // processed here; a plain blocking wait would leave the request unanswered.
    while (!fini)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double msTelechargement = double(chrono.nsecsElapsed()) / 1e6;
    // Any other outcome stops the run, since the unpacking further down needs the file this
    // download wrote.
    if (resultat != TelechargementArchive::Resultat::Authentique) {
        std::printf("download refused\n");
        return 1;
    }
    chiffre("download, hash and write", msTelechargement, "ms", msTelechargement < 1000);

    // Hashing: ours in download-sized pieces against one OpenSSL call over the same bytes.
    double meilleurOpenssl = 1e9, meilleurNotre = 1e9;
    // The best of five tries is kept on each side, which drops the runs slowed by other work on
    // the machine. Both sides hash the same bytes in the same try.
    for (int essai = 0; essai < 5; ++essai) {
        unsigned char brut[EVP_MAX_MD_SIZE];
        unsigned int longueur = 0;
        chrono.restart();
        EVP_Digest(archive.constData(), size_t(archive.size()), brut, &longueur, EVP_sha256(), nullptr);
        meilleurOpenssl = std::min(meilleurOpenssl, double(chrono.nsecsElapsed()));
        chrono.restart();
        EmpreinteSha256 notre;
        // Pieces of 256 KiB, the last one cut to what remains so that the read stays inside the
        // archive.
        for (qsizetype i = 0; i < archive.size(); i += 256 * 1024)
            notre.ajouter(archive.constData() + i, std::min<qsizetype>(256 * 1024, archive.size() - i));
        // Finishing the digest belongs in the timed part, because EVP_Digest does it within its
        // single call.
        notre.resultat();
        meilleurNotre = std::min(meilleurNotre, double(chrono.nsecsElapsed()));
    }
    // Times are inverse to speeds, so OpenSSL's time goes on top: 27 ms against 30 ms for ours
    // gives 90 %, just enough.
    const double part = 100.0 * meilleurOpenssl / meilleurNotre;
    // Bytes divided by microseconds equal megabytes per second, hence the nanoseconds divided by 1
    // 000.
    std::printf("OpenSSL SHA-256: %.0f MB/s\n", double(archive.size()) / (meilleurOpenssl / 1e3));
    chiffre("hashing speed, share of OpenSSL's", part, "%", part >= 90);

    const QString contenu = dossier.filePath(QStringLiteral("contenu"));
    QDir().mkpath(contenu);
    chrono.restart();
    // The content check runs only if the unpacking succeeded, and the time covers both. The path
    // ends in /corvelune because every entry of the archive sits under that folder.
    const bool deballee =
        DeballageArchive::deballer(fichier, contenu) == DeballageArchive::Resultat::Deballee &&
        EmplacementProgramme::contenuConforme(contenu + QStringLiteral("/corvelune"), QStringLiteral("2.0"),
                                              QStringLiteral("corvelune.bench"));
    const double msDeballage = double(chrono.nsecsElapsed()) / 1e6;
    if (!deballee) {
        std::printf("unpacking refused\n");
        return 1;
    }
    chiffre("unpack and check", msDeballage, "ms", msDeballage < 1000);
    return issueBench();
}

// Speed of the tools' installation on a generated 150 MB tar.xz served from 127.0.0.1:
// - download, hashed as it arrives and verified against published sums, against the plain
//   download of the same file (target: within 1.1 times);
// - taking ffmpeg and ffprobe out in one pass, against `tar -xJf` of those two members
//   (target: within 1.2 times).

#include "MesuresBench.h"
#include "downloader/ArchiveOutils.h"
#include "downloader/InstallationOutils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>

namespace {
constexpr qint64 kTailleMembre = 70 << 20;

// ffmpeg and ffprobe of random bytes (incompressible, so the archive is about 150 MB) under bin/.
void creerArchive(const QString& chemin) {
    archive* ecrivain = archive_write_new();
    archive_write_set_format_pax_restricted(ecrivain);
    archive_write_add_filter_xz(ecrivain);
    archive_write_set_filter_option(ecrivain, "xz", "compression-level", "0");
    archive_write_open_filename(ecrivain, QFile::encodeName(chemin).constData());
    QByteArray bloc(1 << 20, Qt::Uninitialized);
    for (const char* nom : {"build/doc/lisezmoi", "build/bin/ffmpeg", "build/bin/ffprobe"}) {
        const qint64 taille = QByteArray(nom).endsWith("lisezmoi") ? 10 << 20 : kTailleMembre;
        archive_entry* entree = archive_entry_new();
        archive_entry_set_pathname(entree, nom);
        archive_entry_set_filetype(entree, AE_IFREG);
        archive_entry_set_perm(entree, 0755);
        archive_entry_set_size(entree, taille);
        archive_write_header(ecrivain, entree);
        for (qint64 ecrit = 0; ecrit < taille; ecrit += bloc.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bloc.data()), bloc.size() / 4);
            archive_write_data(ecrivain, bloc.constData(), size_t(bloc.size()));
        }
        archive_entry_free(entree);
    }
    archive_write_close(ecrivain);
    archive_write_free(ecrivain);
}

// Answers every GET with `corps` for paths ending in ".tar.xz", `sommes` otherwise.
class Serveur : public QTcpServer {
public:
    QByteArray corps, sommes;
    Serveur() {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray demande = socket->readAll();
                    const QByteArray& reponse = demande.contains(".tar.xz") ? corps : sommes;
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(reponse.size()) + "\r\n\r\n");
                    socket->write(reponse);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl adresse(const char* chemin) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(chemin)));
    }
};

double telechargementSimple(const QUrl& adresse, const QString& fichier) {
    QNetworkAccessManager reseau;
    QFile sortie(fichier);
    sortie.open(QIODevice::WriteOnly);
    QElapsedTimer minuteur;
    minuteur.start();
    QNetworkReply* reponse = reseau.get(QNetworkRequest(adresse));
    QObject::connect(reponse, &QNetworkReply::readyRead, [&] { sortie.write(reponse->readAll()); });
    QEventLoop boucle;
    QObject::connect(reponse, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    boucle.exec();
    sortie.write(reponse->readAll());
    reponse->deleteLater();
    return double(minuteur.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dossier;
    const QString archive = dossier.filePath(QStringLiteral("ffmpeg-master-latest-linux64-gpl.tar.xz"));
    std::printf("generating the archive…\n");
    creerArchive(archive);
    Serveur serveur;
    {
        QFile fichier(archive);
        fichier.open(QIODevice::ReadOnly);
        serveur.corps = fichier.readAll();
    }
    serveur.sommes = QCryptographicHash::hash(serveur.corps, QCryptographicHash::Sha256).toHex() +
                     "  ffmpeg-master-latest-linux64-gpl.tar.xz\n";
    std::printf("archive: %.1f MB\n", double(serveur.corps.size()) / 1e6);

    const double simple = telechargementSimple(serveur.adresse("/simple.tar.xz"), dossier.filePath("simple"));
    InstallationOutils installation{AdressesOutils{}};
    installation.dossier = dossier.path();
    QElapsedTimer minuteur;
    minuteur.start();
    QEventLoop boucle;
    bool verifie = false;
    installation.telechargerOutil(serveur.adresse("/ffmpeg-master-latest-linux64-gpl.tar.xz"),
                                  serveur.adresse("/checksums.sha256"), dossier.filePath("verifie.tar.xz"),
                                  QStringLiteral("ffmpeg"), false, [&](std::optional<QString> erreur) {
                                      verifie = !erreur;
                                      boucle.quit();
                                  });
    boucle.exec();
    const double hache = double(minuteur.nsecsElapsed()) / 1e6;
    std::printf("download: plain %.0f ms, hashed and verified %.0f ms (%s), ratio %.2f (target <= 1.10)\n", simple,
                hache, verifie ? "verified" : "FAILED", hache / simple);

    QDir().mkpath(dossier.filePath("tar"));
    minuteur.restart();
    QProcess::execute(QStringLiteral("tar"),
                      {QStringLiteral("-xJf"), archive, QStringLiteral("-C"), dossier.filePath("tar"),
                       QStringLiteral("build/bin/ffmpeg"), QStringLiteral("build/bin/ffprobe")});
    const double tar = double(minuteur.nsecsElapsed()) / 1e6;
    QDir().mkpath(dossier.filePath("outils"));
    minuteur.restart();
    const auto erreur =
        extraireOutils(archive, {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe")}, dossier.filePath("outils"));
    const double nous = double(minuteur.nsecsElapsed()) / 1e6;
    std::printf("extraction: tar -xJf %.0f ms, ours %.0f ms (%s), ratio %.2f (target <= 1.20)\n", tar, nous,
                erreur ? "FAILED" : "both found", nous / tar);
    objectif(verifie, "download verified");
    objectif(hache <= simple * 1.1, "hashed download within 1.10 times the plain one");
    objectif(!erreur, "both tools extracted");
    objectif(nous <= tar * 1.2, "extraction within 1.20 times tar");
    return issueBench();
}

// Speed of the tools' installation on a generated 150 MB tar.xz served from 127.0.0.1 by a
// server on threads of its own:
// - the download, hashed as it arrives and verified against published sums, against the larger of
//   two limits it cannot beat: the plain download of the same file through the program's shared
//   download into a file, and the program's own SHA-256 of the same bytes in memory (target:
//   within 1.10 times, the larger taken round by round; on a processor without SHA instructions
//   the digest is the slower one). The
//   plain download is held against a bare loop of 1 MiB reads that writes the bytes and keeps
//   nothing else (target: within 1.15 times). The four alternate over several rounds (first
//   argument, 61 by default: a single loopback transfer on a virtual machine can take anywhere
//   from 0.7 to 1.5 times its median) in turn, each download writing to a memory-backed folder
//   when there is one (else the disk is synced between runs), and their medians are compared;
// - taking ffmpeg and ffprobe out in one pass, against `tar -xJf` of those two members
//   (target: within 1.2 times).

#include "MesuresBench.h"
#include "downloader/ArchiveOutils.h"
#include "downloader/InstallationOutils.h"
#include "platform/EmpreinteSha256.h"
#include "platform/RequeteReseau.h"
#include "platform/TelechargementFichier.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// Answers every GET with `corps` for paths ending in ".tar.xz", `sommes` otherwise, each
// connection on a thread of its own as a real server does: the sums fetched beside the file never
// hold it back, and a client on the main thread (or a blocking loop) is timed alone.
class Serveur {
public:
    QByteArray corps, sommes;

    Serveur() {
        m_ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
        ::listen(m_ecoute, 8);
        socklen_t longueur = sizeof adresse;
        ::getsockname(m_ecoute, reinterpret_cast<sockaddr*>(&adresse), &longueur);
        m_port = ntohs(adresse.sin_port);
    }
    ~Serveur() {
        ::shutdown(m_ecoute, SHUT_RDWR);
        ::close(m_ecoute);
        if (m_fil.joinable())
            m_fil.join();
        for (Reponse& reponse : m_reponses)
            reponse.fil.join();
    }
    void demarrer() {
        m_fil = std::thread([this] {
            for (;;) {
                const int client = ::accept4(m_ecoute, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0)
                    return;
                // Answers that have ended are joined here, so that the list stays short.
                std::erase_if(m_reponses, [](Reponse& reponse) {
                    if (!*reponse.finie)
                        return false;
                    reponse.fil.join();
                    return true;
                });
                auto finie = std::make_shared<std::atomic<bool>>(false);
                m_reponses.push_back({std::thread([this, client, finie] {
                                          repondre(client);
                                          ::close(client);
                                          *finie = true;
                                      }),
                                      finie});
            }
        });
    }
    quint16 port() const { return m_port; }
    QUrl adresse(const char* chemin) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(chemin)));
    }

private:
    void repondre(int client) {
        QByteArray demande;
        char octets[4096];
        while (!demande.contains("\r\n\r\n")) {
            const ssize_t lus = ::recv(client, octets, sizeof octets, 0);
            if (lus <= 0)
                return;
            demande.append(octets, lus);
        }
        const QByteArray& reponse = demande.left(demande.indexOf("\r\n")).contains(".tar.xz") ? corps : sommes;
        const QByteArray entete =
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(reponse.size()) +
            "\r\n\r\n";
        if (!envoyer(client, entete.constData(), entete.size()))
            return;
        envoyer(client, reponse.constData(), reponse.size());
        ::shutdown(client, SHUT_WR);
        // Until the client has closed: its last bytes are never cut by our close.
        while (::recv(client, octets, sizeof octets, 0) > 0) {
        }
    }
    static bool envoyer(int client, const char* donnees, qint64 taille) {
        while (taille > 0) {
            const ssize_t n = ::send(client, donnees, size_t(taille), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            donnees += n;
            taille -= n;
        }
        return true;
    }

    struct Reponse {
        std::thread fil;
        std::shared_ptr<std::atomic<bool>> finie;
    };

    int m_ecoute = -1;
    quint16 m_port = 0;
    std::thread m_fil;
    std::vector<Reponse> m_reponses; // the accepting thread's alone until it is joined
};

// The limit: one connection read by 1 MiB reads, each written at once, nothing else kept.
bool boucleNue(quint16 port, const QString& fichier) {
    const int sortie = ::open(QFile::encodeName(fichier).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = htons(port);
    bool reussi = sortie >= 0 && ::connect(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0;
    const QByteArray demande = "GET /nu.tar.xz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    reussi = reussi && ::send(s, demande.constData(), size_t(demande.size()), MSG_NOSIGNAL) == demande.size();
    std::vector<char> bloc(1 << 20);
    bool entete = true;
    while (reussi) {
        const ssize_t lus = ::recv(s, bloc.data(), bloc.size(), 0);
        if (lus <= 0)
            break;
        const char* debut = bloc.data();
        qint64 taille = lus;
        if (entete) {
            const char* fin = static_cast<const char*>(memmem(debut, size_t(taille), "\r\n\r\n", 4));
            if (!fin)
                continue; // the header comes in one piece from this server
            entete = false;
            taille -= fin + 4 - debut;
            debut = fin + 4;
        }
        reussi = ::write(sortie, debut, size_t(taille)) == taille;
    }
    ::close(s);
    if (sortie >= 0)
        ::close(sortie);
    return reussi && !entete;
}

// The program's shared download into a file, with no hash and no check: put in place at its end.
bool telechargementSimple(const QUrl& adresse, const QString& fichier) {
    QNetworkAccessManager reseau;
    RequeteReseau::Limites limites;
    limites.tailleMax = qint64(1) << 30;
    TelechargementFichier telechargement(reseau, RequeteReseau::preparer(adresse, 60'000), limites, fichier);
    QEventLoop boucle;
    bool reussi = false;
    telechargement.demarrer([&](const RequeteReseau::Issue& issue) {
        reussi = issue.reussie() && telechargement.accepter();
        boucle.quit();
    });
    boucle.exec();
    return reussi;
}

// The tools' download as the program runs it: a new installation, with its own network access,
// hashed as the bytes come and verified against the sums.
bool telechargementVerifie(const QUrl& adresse, const QUrl& sommes, const QString& dossier, const QString& fichier) {
    InstallationOutils installation{AdressesOutils{}};
    installation.dossier = dossier;
    QEventLoop boucle;
    bool reussi = false;
    installation.telechargerOutil(adresse, sommes, fichier, QStringLiteral("ffmpeg"), false,
                                  [&](std::optional<QString> erreur) {
                                      reussi = !erreur;
                                      boucle.quit();
                                  });
    boucle.exec();
    return reussi;
}

// The program's own SHA-256 of bytes already in memory: how fast a verified download can be at
// best on this processor.
bool empreinteSeule(const QByteArray& octets, const QByteArray& attendue) {
    EmpreinteSha256 empreinte;
    empreinte.ajouter(octets.constData(), octets.size());
    return empreinte.resultat() == attendue;
}

// Where the runs write: a memory-backed folder when the system has one, so that no run pays for
// the previous one's writeback.
QString dossierEcriture(QTemporaryDir& secours, std::unique_ptr<QTemporaryDir>& enMemoire) {
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        enMemoire = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench_outils-XXXXXX"));
        if (enMemoire->isValid())
            return enMemoire->path();
    }
    return secours.path();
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
    const QByteArray attendue = QCryptographicHash::hash(serveur.corps, QCryptographicHash::Sha256);
    serveur.sommes = attendue.toHex() + "  ffmpeg-master-latest-linux64-gpl.tar.xz\n";
    std::printf("archive: %.1f MB\n", double(serveur.corps.size()) / 1e6);

    serveur.demarrer();

    const int tours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 61;
    std::unique_ptr<QTemporaryDir> enMemoire;
    const QString sorties = dossierEcriture(dossier, enMemoire);
    const bool memoire = enMemoire != nullptr;
    std::printf("writing to %s (%s), %d rounds\n", qPrintable(sorties), memoire ? "memory" : "disk, synced", tours);
    // The four kinds, in the order they are printed.
    enum Genre { Nue, Simple, Hachee, Empreinte, NombreGenres };
    QList<double> durees[NombreGenres];
    bool justes[NombreGenres] = {true, true, true, true};
    const auto mesurer = [&](int genre) {
        const QString fichier = sorties + QStringLiteral("/sortie.tar.xz");
        QFile::remove(fichier);
        if (!memoire)
            ::sync();
        QElapsedTimer minuteur;
        minuteur.start();
        bool juste = false;
        switch (genre) {
        case Nue:
            juste = boucleNue(serveur.port(), fichier);
            break;
        case Simple:
            juste = telechargementSimple(serveur.adresse("/simple.tar.xz"), fichier);
            break;
        case Hachee:
            juste = telechargementVerifie(serveur.adresse("/ffmpeg-master-latest-linux64-gpl.tar.xz"),
                                          serveur.adresse("/checksums.sha256"), sorties, fichier);
            break;
        default:
            juste = empreinteSeule(serveur.corps, attendue);
            break;
        }
        durees[genre].append(double(minuteur.nsecsElapsed()) / 1e6);
        if (genre != Empreinte && QFileInfo(fichier).size() != serveur.corps.size())
            juste = false;
        justes[genre] = juste && justes[genre];
    };
    for (int genre = 0; genre < NombreGenres; ++genre) {
        mesurer(genre); // each warms its own caches and first-use costs, not counted
        durees[genre].clear();
    }
    const EtatMachine etat;
    for (int tour = 0; tour < tours; ++tour)
        for (int i = 0; i < NombreGenres; ++i)
            mesurer((tour + i) % NombreGenres); // each goes first, second, third and last in turn
    const double nue = mediane(durees[Nue]), simple = mediane(durees[Simple]), hache = mediane(durees[Hachee]),
                 seule = mediane(durees[Empreinte]);
    // The verified download runs the transfer and the hash side by side, so it lasts at least the
    // longer of the two in its own round. When their medians are close, the median of that longer
    // one lies above the larger median (each round a different one of the two is late): the limit
    // is taken round by round, from the plain download and the digest measured in the same round.
    QList<double> plusLongs;
    for (int tour = 0; tour < tours; ++tour)
        plusLongs.append(std::max(durees[Simple][tour], durees[Empreinte][tour]));
    const double limite = mediane(plusLongs);
    std::printf("machine during the runs: %s\n", etat.description().constData());
    // Every run, sorted: how far the machine's load spreads them.
    const char* const noms[NombreGenres] = {"bare", "plain", "hashed", "digest"};
    for (int genre = 0; genre < NombreGenres; ++genre) {
        QList<double> triees = durees[genre];
        std::sort(triees.begin(), triees.end());
        std::printf("%s:", noms[genre]);
        for (const double duree : triees)
            std::printf(" %.0f", duree);
        std::printf(" ms\n");
    }
    std::printf("download, medians of %d: bare loop %.0f ms (%s), plain %.0f ms (%s), hashed and verified %.0f ms "
                "(%s); digest alone in memory %.0f ms (%s, %.0f MB/s)\n",
                tours, nue, justes[Nue] ? "whole" : "FAILED", simple, justes[Simple] ? "whole" : "FAILED", hache,
                justes[Hachee] ? "verified" : "FAILED", seule, justes[Empreinte] ? "right" : "FAILED",
                double(serveur.corps.size()) / 1e3 / seule);
    std::printf("larger of plain and digest, round by round: median %.0f ms (larger of the two medians %.0f ms)\n",
                limite, std::max(simple, seule));
    std::printf("ratios: hashed/max(plain, digest) %.2f (target <= 1.10; against the larger median %.2f), "
                "plain/bare %.2f (target <= 1.15); hashed/plain %.2f, digest/plain %.2f\n",
                hache / limite, hache / std::max(simple, seule), simple / nue, hache / simple, seule / simple);
    enMemoire.reset();

    QDir().mkpath(dossier.filePath("tar"));
    QElapsedTimer minuteur;
    minuteur.start();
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
    objectif(justes[Nue] && justes[Simple], "bare and plain downloads whole");
    objectif(justes[Hachee], "download verified");
    objectif(justes[Empreinte], "digest alone right");
    objectif(hache <= limite * 1.1,
             "hashed download within 1.10 times the larger of the plain one and the digest alone");
    objectif(simple <= nue * 1.15, "plain download within 1.15 times the bare loop");
    objectif(!erreur, "both tools extracted");
    objectif(nous <= tar * 1.2, "extraction within 1.20 times tar");
    return issueBench();
}

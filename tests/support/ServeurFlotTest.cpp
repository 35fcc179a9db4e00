/*
 * Serves an HTTP body of repeated 'x' bytes over raw POSIX sockets, to measure how much a client
 * takes. The constructor opens the listening socket and then starts a thread, which accepts a
 * connection, answers it completely, closes it and only then accepts the next. The test's thread
 * and the serving thread share the stop flag and the byte counter, both atomic. Waits for a socket
 * use a 50 ms poll, so that the loops see the stop flag soon after it is set.
 */
#include "support/ServeurFlotTest.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

ServeurFlotTest::ServeurFlotTest(const Flot& flot) : m_flot(flot) {
    // The socket must be bound before the thread starts, since the thread reads m_ecoute without a
    // lock. If a step fails, m_port stays 0.
    m_ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t longueur = sizeof adresse;
    if (m_ecoute >= 0 && ::bind(m_ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) == 0 &&
        ::listen(m_ecoute, 8) == 0 && ::getsockname(m_ecoute, reinterpret_cast<sockaddr*>(&adresse), &longueur) == 0)
        m_port = ntohs(adresse.sin_port);
    m_fil = std::thread([this] { servir(); });
}

ServeurFlotTest::~ServeurFlotTest() {
    // The flag comes before the join, or the thread would not end, and the socket is closed after
    // it because the thread still polls it.
    m_arret = true;
    m_fil.join();
    if (m_ecoute >= 0)
        ::close(m_ecoute);
}

QUrl ServeurFlotTest::adresse(const QString& chemin) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(chemin));
}

void ServeurFlotTest::servir() {
    while (!m_arret) {
        pollfd attente{m_ecoute, POLLIN, 0};
        if (::poll(&attente, 1, 50) <= 0)
            continue;
        const int client = ::accept4(m_ecoute, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        repondre(client);
        ::close(client);
    }
}

void ServeurFlotTest::repondre(int client) {
    // The request: read up to its blank line.
    QByteArray requete;
    char octets[4096];
    while (!m_arret && !requete.contains("\r\n\r\n")) {
        pollfd attente{client, POLLIN, 0};
        if (::poll(&attente, 1, 50) <= 0)
            continue;
        const ssize_t lus = ::recv(client, octets, sizeof octets, 0);
        if (lus <= 0)
            return;
        requete.append(octets, lus);
    }
    QByteArray entete = "HTTP/1.1 " + QByteArray::number(m_flot.statut) + " OK\r\n";
    // With taille 1000, -2 announces 1000; with an endless body (-1) it gives -1, so no
    // Content-Length is sent and the close marks the end.
    const qint64 annonce = m_flot.annonce == -2 ? m_flot.taille : m_flot.annonce;
    if (annonce >= 0)
        entete += "Content-Length: " + QByteArray::number(annonce) + "\r\n";
    entete += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    if (::send(client, entete.constData(), size_t(entete.size()), MSG_NOSIGNAL) != entete.size())
        return;

    // A taille above plafond is cut to plafond, while the header still announces the full taille.
    const qint64 total = m_flot.taille >= 0 ? std::min(m_flot.taille, m_flot.plafond) : m_flot.plafond;
    const QByteArray bloc(64 * 1024, 'x');
    qint64 envoye = 0;
    while (!m_arret && envoye < total) {
        pollfd attente{client, POLLOUT, 0};
        if (::poll(&attente, 1, 50) <= 0)
            continue;
        if (attente.revents & (POLLERR | POLLHUP))
            return;
        // MSG_DONTWAIT accepts a partial send instead of blocking on the whole block, which would
        // keep the stop flag from being read. MSG_NOSIGNAL turns a write to a closed connection
        // into an error rather than a SIGPIPE that ends the test process.
        const ssize_t n = ::send(client, bloc.constData(), size_t(std::min<qint64>(bloc.size(), total - envoye)),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return;
        envoye += n;
        m_envoyes += n;
    }
}

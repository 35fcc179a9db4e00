#pragma once

#include <QUrl>

#include <atomic>
#include <thread>

// An HTTP server on its own thread that pours a body into each connection as fast as the client
// takes it: endless, or of a given size, announcing its true length, a false one or none. It
// counts the bytes the connection accepted, which shows how much a client let pile up while it
// was busy (the kernel's socket buffers hold a few megabytes of it).
class ServeurFlotTest {
public:
    struct Flot {
        qint64 taille = -1;                 // -1: no end (stopped at `plafond`)
        qint64 annonce = -2;                // Content-Length: -2 the true size (none when endless), -1 none, else this
        qint64 plafond = qint64(512) << 20; // the most one connection is ever sent
        int statut = 200;
    };

    explicit ServeurFlotTest(const Flot& flot);
    ~ServeurFlotTest();
    ServeurFlotTest(const ServeurFlotTest&) = delete;
    ServeurFlotTest& operator=(const ServeurFlotTest&) = delete;

    QUrl adresse(const QString& chemin = QStringLiteral("/flot")) const;
    // Body bytes accepted by the connections so far.
    qint64 envoyes() const { return m_envoyes.load(); }

private:
    void servir();
    void repondre(int client);

    Flot m_flot;
    int m_ecoute = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_arret{false};
    std::atomic<qint64> m_envoyes{0};
    std::thread m_fil;
};

#include "support/DemonParoleReel.h"
#include "support/FichiersTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {
QString dossierDemon() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/speech-dispatcher");
}

// Alive and not a zombie (an orphan's end may never be collected in a container).
bool enVie(pid_t pid) {
    const QByteArray etat = lireFichier(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype fin = etat.lastIndexOf(')');
    return fin > 0 && etat.size() > fin + 2 && etat.at(fin + 2) != 'Z';
}

// The daemon's final answer to a command ("208 OK CLIENT NAME SET"), its notices skipped; empty
// when none comes in time.
QByteArray reponse(QLocalSocket& socket, int delaiMs) {
    QByteArray tampon;
    QDeadlineTimer limite(delaiMs);
    while (!limite.hasExpired()) {
        while (socket.canReadLine()) {
            const QByteArray ligne = socket.readLine().trimmed();
            if (ligne.size() > 3 && ligne.at(3) == ' ' && !ligne.startsWith('7'))
                return ligne;
        }
        socket.waitForReadyRead(int(std::max<qint64>(limite.remainingTime(), 1)));
    }
    return {};
}

QByteArray commande(QLocalSocket& socket, const QByteArray& texte, int delaiMs) {
    socket.write(texte + "\r\n");
    socket.flush();
    return reponse(socket, delaiMs);
}

bool connecter(QLocalSocket& socket, const QByteArray& nom) {
    // The daemon writes its pid before it listens, and a socket left by one that was stopped
    // refuses until the new one takes its place.
    const QString prise = dossierDemon() + QStringLiteral("/speechd.sock");
    const bool connecte = QTest::qWaitFor(
        [&socket, &prise] {
            socket.abort();
            socket.connectToServer(prise);
            return socket.waitForConnected(1000);
        },
        10000);
    return connecte && commande(socket, "SET SELF CLIENT_NAME test:corvelune:" + nom, 5000).startsWith("208");
}
} // namespace

pid_t DemonParoleReel::pid() {
    const pid_t pid = lireFichier(dossierDemon() + QStringLiteral("/pid/speech-dispatcher.pid")).trimmed().toInt();
    if (pid <= 0 || !enVie(pid))
        return 0;
    const QByteArray ligne = lireFichier(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return ligne.contains("speech-dispatcher") ? pid : 0;
}

void DemonParoleReel::arreter() {
    const pid_t demon = pid();
    if (!demon)
        return;
    QList<pid_t> modules;
    for (const QByteArray& enfant : lireFichier(QStringLiteral("/proc/%1/task/%1/children").arg(demon)).split(' '))
        if (enfant.toInt() > 0)
            modules << enfant.toInt();
    // A hung daemon may not heed SIGTERM.
    ::kill(demon, SIGTERM);
    if (!QTest::qWaitFor([demon] { return !enVie(demon); }, 5000))
        ::kill(demon, SIGKILL);
    for (pid_t module : modules)
        if (enVie(module))
            ::kill(module, SIGKILL);
}

bool DemonBloque::bloquer() {
    if (!connecter(m_client, "bloque"))
        return false;
    const QByteArray phrase =
        QByteArray("Ceci est une longue phrase, pour que le module de synthèse ait beaucoup de son à écrire. ")
            .repeated(4);
    // The module blocks once the sound it wrote fills the pipe to the daemon: it may take a
    // sentence more on a fast machine.
    for (int essai = 0; essai < 3; ++essai) {
        if (!commande(m_client, "SPEAK", 5000).startsWith("230") ||
            !commande(m_client, phrase + "\r\n.", 5000).startsWith("225"))
            return false;
        QTest::qWait(1500);
        if (commande(m_client, "LIST SYNTHESIS_VOICES", 3000).isEmpty())
            break;
    }
    m_sonde.connectToServer(dossierDemon() + QStringLiteral("/speechd.sock"));
    return m_sonde.waitForConnected(5000) &&
           commande(m_sonde, "SET SELF CLIENT_NAME test:corvelune:sonde", 3000).isEmpty();
}

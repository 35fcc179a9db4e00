/*
 * Runs one program as the leader of its own process group and signals that group instead of the
 * single process. demarrer records the group's number, on which arreter, groupeVivant and the
 * destructor rely; while it is 0 they do nothing. The program's end and the group's end are
 * separate events: fini reports the first, while children may keep the group alive until the kill
 * timer or the destructor ends them.
 */
#include "downloader/ProcessusGroupe.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
constexpr int kDelaiKillMs = 5000;
constexpr int kAttenteDestructionMs = 2000;
} // namespace

ProcessusGroupe::ProcessusGroupe(QObject* parent) : QObject(parent) {
    m_processus = new QProcess(this);
    m_processus->setProcessChannelMode(QProcess::SeparateChannels);
    m_processus->setInputChannelMode(QProcess::ManagedInputChannel);
    // The child leads a new session, hence a new process group that one kill(-pid) reaches whole.
    m_processus->setChildProcessModifier([] { ::setsid(); });
    m_delaiKill = new QTimer(this);
    m_delaiKill->setSingleShot(true);
    m_delaiKill->setInterval(kDelaiKillMs);
    connect(m_delaiKill, &QTimer::timeout, this, [this] {
        if (groupeVivant())
            tuerGroupe();
    });
    connect(m_processus, &QProcess::readyReadStandardOutput, this,
            [this] { emit sortie(m_processus->readAllStandardOutput()); });
    connect(m_processus, &QProcess::readyReadStandardError, this,
            [this] { emit erreurs(m_processus->readAllStandardError()); });
    // What is still in the pipes goes out first, so a receiver of fini already has all the output
    // that was read.
    connect(m_processus, &QProcess::finished, this, [this](int code, QProcess::ExitStatus statut) {
        const QByteArray resteSortie = m_processus->readAllStandardOutput();
        if (!resteSortie.isEmpty())
            emit sortie(resteSortie);
        const QByteArray resteErreurs = m_processus->readAllStandardError();
        if (!resteErreurs.isEmpty())
            emit erreurs(resteErreurs);
        emit fini(statut == QProcess::NormalExit ? code : -1);
    });
}

ProcessusGroupe::~ProcessusGroupe() {
    if (m_groupe <= 0)
        return;
    // At quit, after the stop: give the group its two seconds, then nothing of it survives us.
    const QDeadlineTimer limite(kAttenteDestructionMs);
    // One deadline covers both waits: a leader that takes 1500 ms to end leaves its children about
    // 500.
    if (m_processus->state() != QProcess::NotRunning)
        m_processus->waitForFinished(int(qMax<qint64>(1, limite.remainingTime())));
    while (groupeVivant() && !limite.hasExpired())
        QThread::msleep(20);
    if (groupeVivant())
        tuerGroupe();
    // The QProcess is deleted later, by QObject's destructor; its signals must not reach a
    // half-destroyed object.
    m_processus->disconnect(this);
}

bool ProcessusGroupe::demarrer(const QString& programme, const QStringList& arguments, QString* erreur) {
    m_processus->setProgram(programme);
    m_processus->setArguments(arguments);
    m_processus->start(QIODevice::ReadOnly);
    if (!m_processus->waitForStarted(-1)) {
        if (erreur)
            *erreur = m_processus->errorString();
        return false;
    }
    // A program that reads its standard input gets end of file instead of waiting forever.
    m_processus->closeWriteChannel();
    // After setsid the child's pid is also its group's number.
    m_groupe = m_processus->processId();
    return true;
}

void ProcessusGroupe::arreter() {
    if (m_groupe <= 0 || !groupeVivant())
        return;
    ::kill(pid_t(-m_groupe), SIGTERM);
    m_delaiKill->start();
}

bool ProcessusGroupe::enCours() const {
    return m_processus->state() != QProcess::NotRunning;
}

bool ProcessusGroupe::groupeVivant() const {
    // kill on group 0 would address this program's own group.
    if (m_groupe <= 0)
        return false;
    // The leader's own pid also names the group while any member lives.
    return ::kill(pid_t(-m_groupe), 0) == 0 || errno == EPERM;
}

void ProcessusGroupe::tuerGroupe() {
    ::kill(pid_t(-m_groupe), SIGKILL);
}

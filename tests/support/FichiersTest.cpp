/*
 * Wraps Qt file calls, stat and the process's file size limit, so that tests can prepare and check
 * small files or make writes fail.
 */
#include "support/FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

QByteArray lireFichier(const QString& chemin, const QByteArray& siAbsent) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : siAbsent;
}

void ecrireFichier(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile fichier(chemin);
    QVERIFY2(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(chemin));
    fichier.write(contenu);
}

int modeFichier(const QString& chemin) {
    struct stat etat {};
    if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return -1;
    // Drops the file type bits: 0100600 becomes 0600.
    return int(etat.st_mode & 07777);
}

// SIGXFSZ is ignored first, since its default action kills the process at the limit.
DisquePresquePlein::DisquePresquePlein(const QString& chemin, qint64 marge) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_avant);
    struct rlimit limite = m_avant;
    // Only the soft limit moves, for the whole process: 100 bytes and a margin of 10 give 110.
    limite.rlim_cur = rlim_t(QFileInfo(chemin).size() + marge);
    ::setrlimit(RLIMIT_FSIZE, &limite);
}

DisquePresquePlein::~DisquePresquePlein() {
    ::setrlimit(RLIMIT_FSIZE, &m_avant);
    ::signal(SIGXFSZ, SIG_DFL);
}

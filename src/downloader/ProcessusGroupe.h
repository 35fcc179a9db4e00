#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class QTimer;

// One outside program run in a process group of its own, so that stopping it also stops what it
// started (yt-dlp starts ffmpeg): a stop sends SIGTERM to the whole group and SIGKILL five seconds
// later when any of it is still alive; destroying a group that still runs waits two seconds, then
// kills it. Standard output and standard error arrive separately, as read; `fini` comes once,
// after both pipes were drained.
class ProcessusGroupe : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessusGroupe)

public:
    explicit ProcessusGroupe(QObject* parent = nullptr);
    ~ProcessusGroupe() override;

    // Starts the program with its argument list (never a shell). False with the system's
    // description in `erreur` when it cannot start.
    bool demarrer(const QString& programme, const QStringList& arguments, QString* erreur);
    // SIGTERM to the group now, SIGKILL to whatever is left of it five seconds later.
    void arreter();
    bool enCours() const;
    // Whether any process of the group is still alive (the program itself or its children).
    bool groupeVivant() const;

signals:
    void sortie(const QByteArray& octets);
    void erreurs(const QByteArray& octets);
    // The exit status; -1 when the program was killed by a signal.
    void fini(int statut);

private:
    void tuerGroupe();

    QProcess* m_processus = nullptr;
    QTimer* m_delaiKill = nullptr;
    qint64 m_groupe = 0;
};

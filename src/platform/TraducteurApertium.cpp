/*
 * Translates a batch by piping it through one `apertium` process. `traduire` starts the process
 * and a timer, writes what `entree` builds and closes the input; the first of exit, failure or
 * timeout goes through `conclure`, which calls `fin`. `sortie` relies on `entree` keeping each
 * text on one line, since position alone links a text to its translation.
 */
#include "platform/TraducteurApertium.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {
// The language pairs Debian packages, by target language, with the mode file each installs.
QString paire(const QString& langue) {
    return langue == QLatin1String("es") ? QStringLiteral("fr-es") : QString();
}

QString fichierMode(const QString& paire) {
    return QStringLiteral("/usr/share/apertium/modes/") + paire + QStringLiteral(".mode");
}
} // namespace

TraducteurApertium::TraducteurApertium() = default;
TraducteurApertium::~TraducteurApertium() = default;

bool TraducteurApertium::disponible(const QString& langue) {
    const auto connu = m_disponible.constFind(langue);
    if (connu != m_disponible.constEnd())
        return *connu;
    const QString p = paire(langue);
    const bool present = !p.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty() &&
                         QFile::exists(fichierMode(p));
    // A negative answer is kept too: a pair installed later is seen only by a new object.
    m_disponible.insert(langue, present);
    return present;
}

QByteArray TraducteurApertium::entree(const QStringList& textes) {
    QByteArray octets;
    for (QString texte : textes) {
        texte.remove(QChar(0));
        // Pairs go first, so that "a\r\nb" becomes "a b" with one space, not two.
        texte.replace(QLatin1String("\r\n"), QLatin1String(" "));
        for (QChar& c : texte)
            if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85) ||
                c == u'\v' || c == u'\f')
                c = u' ';
        octets += texte.toUtf8();
        octets += '\n';
    }
    return octets;
}

std::optional<QStringList> TraducteurApertium::sortie(const QByteArray& octets, qsizetype attendus) {
    QByteArray texte = octets;
    // Only one final newline goes: "a\n\n" stands for two texts, the second empty, and must still
    // split in two.
    if (texte.endsWith('\n'))
        texte.chop(1);
    QStringList lignes = QString::fromUtf8(texte).split(QLatin1Char('\n'));
    // Splitting an empty string gives one empty line, not none, so an empty batch is handled
    // apart.
    if (attendus == 0 && texte.isEmpty())
        lignes.clear();
    if (lignes.size() != attendus)
        return std::nullopt;
    for (QString& ligne : lignes)
        ligne = ligne.trimmed();
    return lignes;
}

void TraducteurApertium::traduire(const QStringList& textes, const QString& langue, Fin fin) {
    const QString p = paire(langue);
    if (p.isEmpty() || !disponible(langue)) {
        QTimer::singleShot(0, this, [fin] { fin(std::nullopt); });
        return;
    }
    auto* processus = new QProcess(this);
    auto* limite = new QTimer(processus);
    limite->setSingleShot(true);
    // Shared by the copies of `conclure` in the connections below: a crash raises both
    // errorOccurred and finished, and `fin` must run once.
    auto termine = std::make_shared<bool>(false);
    const qsizetype attendus = textes.size();
    auto conclure = [processus, termine, fin](const std::optional<QStringList>& resultat) {
        if (*termine)
            return;
        *termine = true;
        // Comes before the kill, whose own signals would otherwise lead back here.
        processus->disconnect();
        if (processus->state() != QProcess::NotRunning)
            processus->kill();
        processus->deleteLater();
        fin(resultat);
    };
    connect(limite, &QTimer::timeout, processus, [conclure] { conclure(std::nullopt); });
    connect(processus, &QProcess::errorOccurred, processus, [conclure](QProcess::ProcessError erreur) {
        // Other errors do not end the batch by themselves; the exit code, line count or timeout
        // decides.
        if (erreur == QProcess::FailedToStart || erreur == QProcess::Crashed)
            conclure(std::nullopt);
    });
    connect(processus, &QProcess::finished, processus,
            [processus, conclure, attendus](int code, QProcess::ExitStatus statut) {
                if (statut != QProcess::NormalExit || code != 0) {
                    conclure(std::nullopt);
                    return;
                }
                conclure(sortie(processus->readAllStandardOutput(), attendus));
            });
    // Quitting must not leave a translation running.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, processus, [processus] {
        // Disconnected first, so that the kill does not call `fin` while quitting.
        processus->disconnect();
        processus->kill();
        processus->waitForFinished(1000);
    });
    processus->setProcessChannelMode(QProcess::SeparateChannels);
    processus->setStandardErrorFile(QProcess::nullDevice());
    processus->start(QStringLiteral("apertium"), {QStringLiteral("-u"), p});
    limite->start(kDelaiMs);
    // QProcess buffers this until the process is up and closes the channel once it is written; the
    // end of input lets apertium finish.
    processus->write(entree(textes));
    processus->closeWriteChannel();
}

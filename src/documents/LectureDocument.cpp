#include "documents/ReconnaissanceTexte.h"

#include "documents/DecodageTexte.h"
#include "documents/LecteurOffice.h"
#include "documents/LecteurRtf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextDocument>

namespace ReconnaissanceTexte {

namespace {

constexpr int kDelaiAntiwordMs = 10000;
constexpr qint64 kSortieAntiwordMax = 64LL * 1024 * 1024;

QString programmeAntiword() {
    return QStandardPaths::findExecutable(QStringLiteral("antiword"));
}

bool commencePar(const QByteArray& octets, QByteArrayView debut) {
    return octets.startsWith(debut);
}

bool ressembleAHtml(const QString& chemin, const QByteArray& octets) {
    const QString extension = QFileInfo(chemin).suffix().toLower();
    if (extension == u"htm" || extension == u"html")
        return true;
    QByteArray debut = octets.left(512);
    if (debut.startsWith("\xEF\xBB\xBF"))
        debut.remove(0, 3);
    debut = debut.trimmed().toLower();
    return debut.startsWith("<!doctype html") || debut.startsWith("<html");
}

QString lireHtml(const QByteArray& octets) {
    QStringDecoder decodeur = QStringDecoder::decoderForHtml(octets);
    if (!decodeur.isValid())
        decodeur = QStringDecoder(QStringConverter::Utf8);
    const QString html = decodeur.decode(octets);
    QTextDocument document;
    document.setHtml(html);
    QString texte = document.toPlainText();
    // Images leave an object replacement character behind.
    texte.remove(QChar::ObjectReplacementCharacter);
    return texte;
}

std::optional<QString> lireAvecAntiword(const QString& chemin) {
    const QString programme = programmeAntiword();
    if (programme.isEmpty())
        return std::nullopt;
    QProcess processus;
    processus.setProcessChannelMode(QProcess::SeparateChannels);
    processus.setStandardInputFile(QProcess::nullDevice());
    processus.setStandardErrorFile(QProcess::nullDevice());
    // An absolute path can never be read as an option.
    processus.start(programme, {QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"),
                                QStringLiteral("0"), QFileInfo(chemin).absoluteFilePath()});
    if (!processus.waitForStarted(kDelaiAntiwordMs))
        return std::nullopt;
    QByteArray sortie;
    QElapsedTimer chrono;
    chrono.start();
    while (processus.state() != QProcess::NotRunning) {
        const qint64 reste = kDelaiAntiwordMs - chrono.elapsed();
        if (reste <= 0 || sortie.size() > kSortieAntiwordMax) {
            processus.kill();
            processus.waitForFinished(1000);
            return std::nullopt;
        }
        processus.waitForReadyRead(int(std::min<qint64>(reste, 200)));
        sortie += processus.readAllStandardOutput();
    }
    sortie += processus.readAllStandardOutput();
    if (processus.exitStatus() != QProcess::NormalExit || processus.exitCode() != 0 ||
        sortie.size() > kSortieAntiwordMax)
        return std::nullopt;
    return QString::fromUtf8(sortie);
}

} // namespace

bool docLisible() {
    return !programmeAntiword().isEmpty();
}

std::optional<QString> lireTexteDocument(const QString& chemin) {
    const QFileInfo info(chemin);
    if (info.isDir()) {
        // A text package: its text is one RTF file inside.
        if (info.suffix().toLower() != u"rtfd")
            return std::nullopt;
        return lireTexteDocument(QDir(chemin).filePath(QStringLiteral("TXT.rtf")));
    }
    if (!info.isFile() || info.size() > kTailleMaxDocument)
        return std::nullopt;
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray octets = fichier.read(kTailleMaxDocument + 1);
    fichier.close();
    if (octets.size() > kTailleMaxDocument)
        return std::nullopt;

    if (commencePar(octets, "{\\rtf"))
        return lireRtf(octets);
    if (commencePar(octets, QByteArrayView("PK\x03\x04", 4)))
        return lireOfficeFichier(chemin);
    if (commencePar(octets, QByteArrayView("\xD0\xCF\x11\xE0", 4)))
        return lireAvecAntiword(chemin);
    if (!estBinaire(octets) && ressembleAHtml(chemin, octets))
        return lireHtml(octets);
    return decoderTexte(octets);
}

} // namespace ReconnaissanceTexte

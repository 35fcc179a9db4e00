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

#include <algorithm>

namespace ReconnaissanceTexte {

namespace {

constexpr int kDelaiAntiwordMs = 10000;
constexpr qint64 kSortieAntiwordMax = 64LL * 1024 * 1024;
// Past this, a web page costs the rich-text engine seconds and hundreds of megabytes (it keeps
// every block of the page), far more than its text is worth.
constexpr qint64 kTailleMaxHtml = 4LL * 1024 * 1024;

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

// Text of any kind, within the bounds of what one document may yield.
TexteDocument borne(TexteDocument texte) {
    if (texte && texte->size() > kCaracteresMaxDocument)
        return TexteDocument::tropGrand();
    return texte;
}

// Characters that decoding these bytes gives at the least, counted without decoding them: one
// per four bytes after a UTF-16 or UTF-32 mark; otherwise one per byte that does not
// continue a UTF-8 sequence (Latin-1 gives one per byte).
qsizetype caracteresAuMoins(const QByteArray& octets) {
    if (octets.startsWith("\xFF\xFE") || octets.startsWith("\xFE\xFF"))
        return octets.size() / 4;
    return std::count_if(octets.cbegin(), octets.cend(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

TexteDocument lireAvecAntiword(const QString& chemin) {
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
            if (sortie.size() > kSortieAntiwordMax)
                return TexteDocument::tropGrand();
            return std::nullopt;
        }
        processus.waitForReadyRead(int(std::min<qint64>(reste, 200)));
        sortie += processus.readAllStandardOutput();
    }
    sortie += processus.readAllStandardOutput();
    if (sortie.size() > kSortieAntiwordMax)
        return TexteDocument::tropGrand();
    if (processus.exitStatus() != QProcess::NormalExit || processus.exitCode() != 0)
        return std::nullopt;
    return borne(QString::fromUtf8(sortie));
}

} // namespace

TexteDocument lireHtml(const QByteArray& octets) {
    if (octets.size() > kTailleMaxHtml)
        return TexteDocument::tropGrand();
    QStringDecoder decodeur = QStringDecoder::decoderForHtml(octets);
    if (!decodeur.isValid())
        decodeur = QStringDecoder(QStringConverter::Utf8);
    const QString html = decodeur.decode(octets);
    QTextDocument document;
    document.setHtml(html);
    QString texte = document.toPlainText();
    // Images leave an object replacement character behind.
    texte.remove(QChar::ObjectReplacementCharacter);
    return borne(texte);
}

bool docLisible() {
    return !programmeAntiword().isEmpty();
}

TexteDocument lireTexteDocument(const QString& chemin) {
    const QFileInfo info(chemin);
    if (info.isDir()) {
        // A text package: its text is one RTF file inside.
        if (info.suffix().toLower() != u"rtfd")
            return std::nullopt;
        return lireTexteDocument(QDir(chemin).filePath(QStringLiteral("TXT.rtf")));
    }
    if (!info.isFile())
        return std::nullopt;
    if (info.size() > kTailleMaxDocument)
        return TexteDocument::tropGrand();
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray octets = fichier.read(kTailleMaxDocument + 1);
    fichier.close();
    if (octets.size() > kTailleMaxDocument)
        return TexteDocument::tropGrand();

    if (commencePar(octets, "{\\rtf"))
        return lireRtf(octets);
    if (commencePar(octets, QByteArrayView("PK\x03\x04", 4)))
        return lireOfficeFichier(chemin);
    if (commencePar(octets, QByteArrayView("\xD0\xCF\x11\xE0", 4)))
        return lireAvecAntiword(chemin);
    if (!estBinaire(octets) && ressembleAHtml(chemin, octets))
        return lireHtml(octets);
    // Too large is told before the text is decoded (twice its size in memory).
    if (caracteresAuMoins(octets) > kCaracteresMaxDocument)
        return TexteDocument::tropGrand();
    return borne(decoderTexte(octets));
}

} // namespace ReconnaissanceTexte

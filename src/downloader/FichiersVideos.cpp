#include "downloader/FichiersVideos.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {
const QSet<QString>& extensionsMedias() {
    static const QSet<QString> extensions{QStringLiteral("mp4"),  QStringLiteral("m4a"),  QStringLiteral("mp3"),
                                          QStringLiteral("opus"), QStringLiteral("ogg"),  QStringLiteral("flac"),
                                          QStringLiteral("wav"),  QStringLiteral("webm"), QStringLiteral("mkv"),
                                          QStringLiteral("mov")};
    return extensions;
}

bool estVideo(const QString& extension) {
    static const QSet<QString> video{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mkv"),
                                     QStringLiteral("mov")};
    return video.contains(extension.toLower());
}

constexpr qint64 kSixHeures = 6 * 3600;
} // namespace

QString dossierVideos() {
    return Dossiers::documents() + QStringLiteral("/corvelune vidéos");
}

QList<FichierVideo> listerFichiersVideos(const QString& dossier) {
    QList<FichierVideo> fichiers;
    const QFileInfoList entrees = QDir(dossier).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    fichiers.reserve(entrees.size());
    for (const QFileInfo& entree : entrees) {
        if (!extensionsMedias().contains(entree.suffix().toLower()))
            continue;
        fichiers.append({entree.absoluteFilePath(), entree.lastModified(), entree.size()});
    }
    std::stable_sort(fichiers.begin(), fichiers.end(), [](const FichierVideo& a, const FichierVideo& b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date > b.date;
    });
    return fichiers;
}

QString libelleFichier(const FichierVideo& fichier) {
    return libelleFichier(fichier, localeCourante());
}

QString libelleFichier(const FichierVideo& fichier, const QLocale& locale) {
    const QFileInfo info(fichier.chemin);
    const QString extension = info.suffix();
    const QString genre = estVideo(extension) ? traduire("vidéo") : traduire("son##fichier audio");
    return info.completeBaseName() + QStringLiteral(" — ") + genre + QLatin1Char(' ') + extension.toUpper() +
           QStringLiteral(", ") + formaterTaille(fichier.taille, locale);
}

QString formaterTaille(qint64 octets, const QLocale& locale) {
    if (octets < 0)
        octets = 0;
    if (octets == 1)
        return traduire("1 octet");
    if (octets < 1000)
        return traduire("%@ octets", {QString::number(octets)});
    struct Unite {
        double taille;
        int decimales;
        const char* cle;
    };
    static const Unite unites[] = {{1e3, 0, cleTraduction("%@ Ko")},
                                   {1e6, 1, cleTraduction("%@ Mo")},
                                   {1e9, 2, cleTraduction("%@ Go")},
                                   {1e12, 2, cleTraduction("%@ To")}};
    const auto arrondir = [octets](const Unite& unite) {
        const double echelle = std::pow(10.0, unite.decimales);
        return std::round(double(octets) / unite.taille * echelle) / echelle;
    };
    // Rounding may carry into the next unit: 999 999 bytes are "1 Mo", not "1 000 Ko".
    int rang = 0;
    while (rang < 3 && arrondir(unites[rang]) >= 1000)
        ++rang;
    const Unite* unite = &unites[rang];
    const double valeur = arrondir(*unite);
    QString nombre = locale.toString(valeur, 'f', unite->decimales);
    const QString virgule = locale.decimalPoint();
    if (nombre.contains(virgule)) {
        while (nombre.endsWith(QLatin1Char('0')))
            nombre.chop(1);
        if (nombre.endsWith(virgule))
            nombre.chop(1);
    }
    return traduire(TexteTraduit(QString::fromUtf8(unite->cle), {nombre}));
}

InstantaneDossier instantaneDossier(const QString& dossier) {
    InstantaneDossier instantane;
    const QFileInfoList entrees =
        QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entree : entrees)
        instantane.insert(entree.fileName(), entree.lastModified());
    return instantane;
}

bool estFichierPartiel(const QString& nom) {
    static const QRegularExpression motif(QStringLiteral("(\\.part|\\.ytdl|\\.part-Frag\\d+|\\.temp\\.[^.]+)$"));
    return motif.match(nom).hasMatch();
}

QStringList fichiersPartielsASupprimer(const InstantaneDossier& avant, const InstantaneDossier& apres,
                                       const QDateTime& maintenant) {
    QStringList noms;
    const QDateTime limite = maintenant.addSecs(-kSixHeures);
    for (auto it = apres.constBegin(); it != apres.constEnd(); ++it) {
        if (!estFichierPartiel(it.key()) || !it.value().isValid() || it.value() <= limite)
            continue;
        const auto ancien = avant.constFind(it.key());
        if (ancien != avant.constEnd() && ancien.value() == it.value())
            continue; // there before this job and untouched by it
        noms << it.key();
    }
    noms.sort();
    return noms;
}

void nettoyerFichiersPartiels(const QString& dossier, const InstantaneDossier& avant) {
    const QDir repertoire(dossier);
    if (!repertoire.exists())
        return;
    for (const QString& nom :
         fichiersPartielsASupprimer(avant, instantaneDossier(dossier), QDateTime::currentDateTimeUtc()))
        QFile::remove(repertoire.filePath(nom));
}

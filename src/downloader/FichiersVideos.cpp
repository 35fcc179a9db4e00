/*
 * Lists the media files of a folder, words them for display and clears the partial files a job
 * leaves. Listing keeps names by extension, checks each with the system and sorts by date; the
 * label functions then work from the stored path and size without touching the disk. Cleaning
 * compares two snapshots of the folder: the caller takes the first before the job starts, and
 * nettoyerFichiersPartiels takes the second itself at the end.
 */
#include "downloader/FichiersVideos.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/Dossiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {
const QLatin1String kExtensionsVideo[] = {QLatin1String("mp4"), QLatin1String("webm"), QLatin1String("mkv"),
                                          QLatin1String("mov")};
const QLatin1String kExtensionsSon[] = {QLatin1String("m4a"), QLatin1String("mp3"),  QLatin1String("opus"),
                                        QLatin1String("ogg"), QLatin1String("flac"), QLatin1String("wav")};

// Whether `extension`, lowered as Qt lowers it, is one of `liste`. Qt also lowers a few letters
// beyond ASCII (a Kelvin sign is a k): only such rare names pay for a lowered copy.
template <size_t N> bool parmi(QStringView extension, const QLatin1String (&liste)[N]) {
    const bool ascii = std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QString minuscules = ascii ? QString() : extension.toString().toLower();
    return std::any_of(std::begin(liste), std::end(liste), [&](QLatin1String connue) {
        return ascii ? extension.compare(connue, Qt::CaseInsensitive) == 0 : minuscules == connue;
    });
}

// What follows the name's last dot ("webm" of "Cours v1.2.final.webm"); empty without a dot.
QStringView extensionDe(QStringView nom) {
    const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? QStringView() : nom.mid(point + 1);
}

bool estVideo(QStringView extension) {
    return parmi(extension, kExtensionsVideo);
}

bool estMedia(QStringView extension) {
    return estVideo(extension) || parmi(extension, kExtensionsSon);
}

constexpr qint64 kSixHeures = 6 * 3600;
} // namespace

QString dossierVideos() {
    return Dossiers::documents() + QStringLiteral("/corvelune vidéos");
}

QList<FichierVideo> listerFichiersVideos(const QString& dossier) {
    // Read straight from the system, one stat per media name: the list is rebuilt after every
    // download and a folder may hold thousands of files.
    const QString base = QDir(dossier).absolutePath();
    // The handle closes itself on leaving the function; with a null pointer closedir is not
    // called.
    const std::unique_ptr<DIR, int (*)(DIR*)> repertoire(opendir(QFile::encodeName(base).constData()), &closedir);
    if (!repertoire)
        return {};
    const QString prefixe = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    struct Trouve {
        qint64 ms;
        FichierVideo fichier;
    };
    std::vector<Trouve> trouves;
    while (const dirent* entree = readdir(repertoire.get())) {
        if (entree->d_name[0] == '.')
            continue; // hidden entries, "." and ".."
        const QString nom = QFile::decodeName(entree->d_name);
        if (!estMedia(extensionDe(nom)))
            continue;
        // A link counts as the file it points to; folders, devices and broken links are not listed.
        struct stat etat;
        // The name is resolved from the folder already open, so no full path is built for the
        // check, and the 0 flag makes the call follow links.
        if (fstatat(dirfd(repertoire.get()), entree->d_name, &etat, 0) != 0 || !S_ISREG(etat.st_mode))
            continue;
        // Whole milliseconds, the rest cut off: 12 s and 345 678 901 ns give 12 345.
        const qint64 ms = qint64(etat.st_mtim.tv_sec) * 1000 + etat.st_mtim.tv_nsec / 1'000'000;
        trouves.push_back({ms, {prefixe + nom, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), qint64(etat.st_size)}});
    }
    // Compares plain integers rather than QDateTime objects; files with the same millisecond keep
    // the order in which the folder gave them.
    std::stable_sort(trouves.begin(), trouves.end(), [](const Trouve& a, const Trouve& b) { return a.ms > b.ms; });
    QList<FichierVideo> fichiers;
    fichiers.reserve(qsizetype(trouves.size()));
    for (Trouve& trouve : trouves)
        fichiers.append(std::move(trouve.fichier));
    return fichiers;
}

QString libelleFichier(const FichierVideo& fichier) {
    return libelleFichier(fichier, localeCourante());
}

QString libelleFichier(const FichierVideo& fichier, const QLocale& locale) {
    // The name's parts as a file's own ("Cours v1.2.final" and "webm"), without asking the system.
    const QStringView nom = QStringView(fichier.chemin).mid(fichier.chemin.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringView extension = extensionDe(nom);
    const QString genre = estVideo(extension) ? traduire("vidéo") : traduire("son##fichier audio");
    const QString taille = formaterTaille(fichier.taille, locale);
    QString libelle;
    libelle.reserve(nom.size() + genre.size() + taille.size() + 8);
    // A null extension means the name has no dot and nothing is cut. Otherwise the dot goes too:
    // "Cours.webm" loses 4 + 1 characters and leaves "Cours". A name ending in a dot has an empty
    // but non-null extension and loses that dot.
    libelle.append(nom.chopped(extension.isNull() ? 0 : extension.size() + 1))
        .append(QStringLiteral(" — "))
        .append(genre)
        .append(QLatin1Char(' '))
        .append(extension.toString().toUpper())
        .append(QStringLiteral(", "))
        .append(taille);
    return libelle;
}

QString formaterTaille(qint64 octets, const QLocale& locale) {
    if (octets < 0)
        octets = 0;
    // The singular has its own key; 0, and a negative size brought to 0, take the plural one
    // below.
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
    // The size in this unit, rounded to the decimals it shows: 1 234 567 bytes in Mo give
    // 1.234567, then 12.34567 once scaled by 10, then 12, then 1.2.
    const auto arrondir = [octets](const Unite& unite) {
        const double echelle = std::pow(10.0, unite.decimales);
        return std::round(double(octets) / unite.taille * echelle) / echelle;
    };
    // Rounding may carry into the next unit: 999 999 bytes are "1 Mo", not "1 000 Ko".
    int rang = 0;
    // The rounded value decides, not the raw one: 999 499 bytes round to 999 and stay in Ko, 999
    // 500 round to 1000 and move on. The index stops at 3, so larger sizes stay in To, however
    // many.
    while (rang < 3 && arrondir(unites[rang]) >= 1000)
        ++rang;
    const Unite* unite = &unites[rang];
    const double valeur = arrondir(*unite);
    QString nombre = locale.toString(valeur, 'f', unite->decimales);
    const QString virgule = locale.decimalPoint();
    // Zeros are dropped just behind a decimal separator: "2,50" becomes "2,5" and "3,00" becomes
    // "3". Without this test "120" Ko would turn into "12".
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
    // A folder that does not exist gives an empty snapshot, against which every later partial file
    // counts as new.
    const QFileInfoList entrees =
        QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entree : entrees)
        instantane.insert(entree.fileName(), entree.lastModified());
    return instantane;
}

bool estFichierPartiel(const QString& nom) {
    // Anchored at the end of the name: "a.mp4.part-Frag12" and "a.temp.mp4" match, "a.part.mp4"
    // does not.
    static const QRegularExpression motif(QStringLiteral("(\\.part|\\.ytdl|\\.part-Frag\\d+|\\.temp\\.[^.]+)$"));
    return motif.match(nom).hasMatch();
}

QStringList fichiersPartielsASupprimer(const InstantaneDossier& avant, const InstantaneDossier& apres,
                                       const QDateTime& maintenant) {
    QStringList noms;
    const QDateTime limite = maintenant.addSecs(-kSixHeures);
    for (auto it = apres.constBegin(); it != apres.constEnd(); ++it) {
        // A file exactly six hours old is already too old and is kept, as is one whose date could
        // not be read.
        if (!estFichierPartiel(it.key()) || !it.value().isValid() || it.value() <= limite)
            continue;
        const auto ancien = avant.constFind(it.key());
        if (ancien != avant.constEnd() && ancien.value() == it.value())
            continue; // there before this job and untouched by it
        noms << it.key();
    }
    // A QHash has no fixed order; sorting gives the same list for the same snapshots.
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

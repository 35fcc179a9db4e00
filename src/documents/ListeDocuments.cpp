/*
 * Lists what a folder offers for reading: its subfolders first, then the documents whose kind is
 * recognised, each labelled with name, kind and date. The kind is judged from the name, without
 * opening the file, and lireDossier keeps the kinds and dates it has worked out for the length of
 * one listing. genreSelonNom and typesLisibles each spell out the accepted types, the first to
 * filter a listing and the second to give file patterns, so a new type has to be added to both.
 */
#include "documents/ListeDocuments.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "documents/ReconnaissanceTexte.h"
#include "platform/Dossiers.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <unicode/datefmt.h>
#include <unicode/udisplaycontext.h>

#include <algorithm>
#include <memory>

namespace {

const QMimeDatabase& baseTypes() {
    static const QMimeDatabase base;
    return base;
}

bool estPaquetTexte(const QFileInfo& info) {
    return info.isDir() && info.suffix().toLower() == u"rtfd";
}

// An image plugin may announce a type under one of its aliases, so these are compared too when the
// main name is missing.
bool typeImageLisible(const QMimeType& type) {
    static const QList<QByteArray> lisibles = QImageReader::supportedMimeTypes();
    if (lisibles.contains(type.name().toLatin1()))
        return true;
    for (const QString& alias : type.aliases())
        if (lisibles.contains(alias.toLatin1()))
            return true;
    return false;
}

constexpr QLatin1StringView kTypeDocx("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
constexpr QLatin1StringView kTypeDoc("application/msword");
constexpr QLatin1StringView kTypeOdt("application/vnd.oasis.opendocument.text");

} // namespace

QString nomSansExtension(const QString& chemin) {
    const QString nom = QFileInfo(chemin).fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    // A dot in first place is part of the name: .profil stays whole, while rapport.v2.pdf becomes
    // rapport.v2.
    return point > 0 ? nom.left(point) : nom;
}

QString dossierDocumentsCorvelune() {
    return Dossiers::documents() + QStringLiteral("/corvelune documents");
}

QList<Lieu> listeLieux() {
    QList<Lieu> lieux{
        {traduire("Téléchargements"), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)},
        {traduire("Documents"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
        {traduire("Bureau"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)},
    };
    // iCloud Drive is offered only where its folder exists: never on this system.
    if (QFileInfo::exists(dossierDocumentsCorvelune()))
        lieux.append({traduire("corvelune documents"), dossierDocumentsCorvelune()});
    // The empty path marks an entry that is no folder of its own; lireDossier would return nothing
    // for it.
    lieux.append({traduire("Autre emplacement, avec la fenêtre classique de macOS"), QString()});
    return lieux;
}

namespace {

// The kind by the file's name alone (a text package is told apart by the caller).
std::optional<QString> genreSelonNom(const QString& nomMinuscule) {
    // MatchExtension looks at the name alone, so no such file need exist on disk; lireDossier
    // relies on this when it passes made-up names.
    const QMimeType type = baseTypes().mimeTypeForFile(nomMinuscule, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    if (type.inherits(QStringLiteral("application/pdf")))
        return QStringLiteral("PDF");
    if (type.name().startsWith(u"image/") && typeImageLisible(type))
        return traduire("image");
    // HTML has to be tested before plain text: the MIME database treats text types as descendants
    // of text/plain, which would claim the page first.
    if (type.inherits(QStringLiteral("text/html")))
        return traduire("page web");
    if (type.inherits(QStringLiteral("application/rtf")))
        return traduire("texte mis en forme");
    if (type.inherits(QStringLiteral("text/plain")))
        return traduire("texte");
    if (type.inherits(kTypeDocx))
        return QStringLiteral("Word");
    // These files are read through antiword, so they count as documents only while that program is
    // found.
    if (type.inherits(kTypeDoc) && ReconnaissanceTexte::docLisible())
        return QStringLiteral("Word");
    if (type.inherits(kTypeOdt))
        return QStringLiteral("OpenDocument");
    return std::nullopt;
}

} // namespace

std::optional<QString> genreDocument(const QString& chemin) {
    const QFileInfo info(chemin);
    if (estPaquetTexte(info))
        return traduire("texte mis en forme");
    return genreSelonNom(info.fileName().toLower());
}

QStringList typesLisibles() {
    QStringList noms{QStringLiteral("application/pdf")};
    for (const QByteArray& image : QImageReader::supportedMimeTypes())
        noms << QString::fromLatin1(image);
    noms << QStringLiteral("text/plain") << QStringLiteral("application/rtf") << QStringLiteral("text/html")
         << kTypeDocx;
    if (ReconnaissanceTexte::docLisible())
        noms << kTypeDoc;
    noms << kTypeOdt;
    QStringList motifs;
    for (const QString& nom : noms) {
        const QMimeType type = baseTypes().mimeTypeForName(nom);
        for (const QString& motif : type.globPatterns())
            if (!motifs.contains(motif))
                motifs << motif;
    }
    // A text package is a folder and has no type in the list above, so its pattern is added by
    // hand. The result is one single string, such as *.pdf *.txt *.rtfd, and not one item per
    // pattern.
    motifs << QStringLiteral("*.rtfd");
    return {motifs.join(u' ')};
}

QString formatDateFichier(const QDateTime& date) {
    // Making a formatter costs far more than using one: one is kept per language (listings of
    // thousands of files).
    thread_local QByteArray localeFormat;
    thread_local std::unique_ptr<icu::DateFormat> format;
    const QByteArray locale = identifiantLocale(langueCourante()).toLatin1();
    if (!format || locale != localeFormat) {
        localeFormat = locale;
        // The relative style puts words such as yesterday in place of a near date. The context set
        // below asks for the form used in mid-sentence, since the label puts the date after a
        // comma.
        format.reset(
            icu::DateFormat::createDateInstance(icu::DateFormat::kLongRelative, icu::Locale(locale.constData())));
        if (format) {
            UErrorCode erreur = U_ZERO_ERROR;
            format->setContext(UDISPCTX_CAPITALIZATION_FOR_MIDDLE_OF_SENTENCE, erreur);
        }
    }
    if (!format)
        return localeCourante().toString(date.date(), QLocale::LongFormat);
    icu::UnicodeString texte;
    format->format(UDate(date.toMSecsSinceEpoch()), texte);
    // Both sides hold UTF-16 units, hence the cast; QString copies them before texte is destroyed.
    return QString(reinterpret_cast<const QChar*>(texte.getBuffer()), texte.length());
}

// Nothing means the folder is missing or closed to the user, while an empty list means it has
// nothing to offer. The execute right is required too, because without it the types and dates of
// the entries cannot be read.
std::optional<QList<ElementDossier>> lireDossier(const QString& dossier) {
    const QFileInfo infoDossier(dossier);
    if (!infoDossier.isDir() || !infoDossier.isReadable() || !infoDossier.isExecutable())
        return std::nullopt;
    QDir repertoire(dossier);
    if (!repertoire.exists() || !repertoire.isReadable())
        return std::nullopt;

    struct Document {
        ElementDossier element;
        QDateTime date;
    };
    QList<ElementDossier> dossiers;
    QList<QString> nomsDossiers;
    QList<Document> documents;
    QHash<QString, std::optional<QString>> genres;
    QHash<QDate, QString> dates;
    const QFileInfoList entrees =
        repertoire.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QFileInfo& info : entrees) {
        if (info.isHidden())
            continue;
        if (info.isDir() && !estPaquetTexte(info)) {
            dossiers.append({info.absoluteFilePath(), true, traduire("Dossier : %@", {info.fileName()})});
            continue;
        }
        // Thousands of files share a few extensions and days: each kind and date is worked out once.
        const QString nom = info.fileName();
        std::optional<QString> genre;
        if (estPaquetTexte(info)) {
            genre = traduire("texte mis en forme");
        } else {
            // The key runs from the first dot, so that compound endings stay whole: notes.tar.gz
            // gives .tar.gz, looked up as x.tar.gz. A name without a dot is its own key, since
            // some types are known by a full name such as makefile.
            const qsizetype point = nom.indexOf(u'.', 1);
            const QString cle = point > 0 ? nom.mid(point).toLower() : nom.toLower();
            auto trouve = genres.constFind(cle);
            if (trouve == genres.cend())
                trouve = genres.insert(cle, genreSelonNom(point > 0 ? u'x' + cle : nom.toLower()));
            // A null kind is kept in the table like the others, so an unknown extension is looked
            // up once as well.
            genre = *trouve;
        }
        if (!genre)
            continue;
        const QDateTime date = info.lastModified();
        // In French, rapport.pdf modified yesterday reads "rapport, PDF, hier"; without a valid
        // date the label ends at the kind.
        QString libelle = nomSansExtension(nom) + QStringLiteral(", ") + *genre;
        if (date.isValid()) {
            const QDate jour = date.date();
            auto trouve = dates.constFind(jour);
            if (trouve == dates.cend())
                trouve = dates.insert(jour, formatDateFichier(date));
            libelle += QStringLiteral(", ") + *trouve;
        }
        documents.append({{info.absoluteFilePath(), false, libelle}, date});
    }

    QCollator collation(localeCourante());
    // Digits compare as numbers, so a folder named Projet 2 comes before Projet 10.
    collation.setNumericMode(true);
    collation.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(dossiers.begin(), dossiers.end(), [&](const ElementDossier& a, const ElementDossier& b) {
        return collation.compare(QFileInfo(a.chemin).fileName(), QFileInfo(b.chemin).fileName()) < 0;
    });
    // Newest first; a document without a date goes last.
    std::stable_sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date > b.date;
    });
    QList<ElementDossier> elements = dossiers;
    for (const Document& d : std::as_const(documents))
        elements.append(d.element);
    return elements;
}

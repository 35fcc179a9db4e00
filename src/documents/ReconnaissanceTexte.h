#pragma once

#include "documents/TexteDocument.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;

// The reader's document-reading operations: text recognised in images, PDFs read page by page
// (scanned pages recognised), office and text documents turned into plain text. No state of
// their own apart from the recognition pool; every function may run on any thread unless said.
namespace ReconnaissanceTexte {

// One recognised line: its text as recognised (not trimmed) and its box as fractions of the
// image, counted from the top left corner.
struct Ligne {
    QString texte;
    double x = 0;
    double y = 0;
    double hauteur = 0;
};

// Reading order: rows of lines that share a height band, left to right, one empty line where
// the gap to the previous row is larger than 1.2 times the row's tallest line.
QString mettreEnPage(QList<Ligne> lignes);

// Resolution told to the recogniser for images whose size in inches is unknown.
inline constexpr double kResolutionImage = 300;

// Text recognised in an image on the calling thread, laid out by mettreEnPage; "" when nothing
// is recognised, when no language data is installed or when the recogniser fails.
QString reconnaitreTexte(const QImage& image, double resolution = kResolutionImage);

// Whether PDF reading and text recognition can run at all: false when their module is absent,
// so that a failure is not blamed on the document.
bool moteurDisponible();

// The recogniser's language codes for the interface language ("fra+eng"), only those whose
// data is installed; "" when none is.
QString languesTesseract();

// The one pool that runs every recognition: min(4, cores) threads, each limited to one
// OpenMP thread before its first recognition.
QThreadPool& poolReconnaissance();
// Runs a job on that pool with the per-thread set-up done first.
void lancerSurPool(std::function<void()> travail);

// An image file decoded upright (its orientation applied), its longer side at most 2600 pixels;
// a null image when it cannot be decoded.
QImage vignetteImage(const QString& chemin);

// The pages of an opened PDF, as the reading needs them; used by the reading thread only.
class SourcePages {
public:
    virtual ~SourcePages() = default;
    virtual int nombrePages() = 0;
    // The page's own text (empty when it has none).
    virtual QString textePage(int page) = 0;
    // The page drawn at `echelle` times its size in points; null when it cannot be drawn.
    virtual QImage rendrePage(int page, double echelle) = 0;
    // The page's longer side in points (0 when unknown).
    virtual double plusGrandCote(int page) = 0;
};

// Opens a PDF and unlocks it: nothing when it cannot be opened, or is locked and the password
// is missing or leaves it locked.
using OuvreurPdf =
    std::function<std::unique_ptr<SourcePages>(const QString& chemin, const std::optional<QString>& motDePasse)>;
// Recognises one rendered page; the resolution is the rendering's dots per inch.
using Reconnaisseur = std::function<QString(const QImage& image, double resolution)>;

std::unique_ptr<SourcePages> ouvrirPdfPoppler(const QString& chemin, const std::optional<QString>& motDePasse);

// True when the PDF opens and is locked (main thread, before asking for the password).
bool pdfVerrouille(const QString& chemin);

// The caller's translated texts: the page heading (one "%@" for the number, followed by two
// line feeds) and the text of a page left empty.
struct TextesPdf {
    QString entetePage;
    QString pageSansTexte;
};

struct ResultatPdf {
    std::optional<QString> texte;
    int pages = 0;
};

// Rendering of scanned pages: the recogniser wants about 300 dots per inch.
inline constexpr double kEchelleRendu = 300.0 / 72.0;
inline constexpr double kPlusGrandCoteRendu = 3600;
inline constexpr int kPagesParLot = 4;
// A page whose own trimmed text has fewer characters than this is recognised instead.
inline constexpr int kCaracteresPageTexte = 20;

double echelleRendu(double plusGrandCote);

// Reads a whole PDF on the calling (reading) thread. Pages without enough text of their own are
// drawn four at a time and recognised on the recognition pool. `rapport` (pages done, total)
// is called on the reading thread before recognition and after each batch, for documents of 2
// pages or more.
ResultatPdf lirePDF(const QString& chemin, const std::optional<QString>& motDePasse,
                    const std::function<void(int, int)>& rapport, const TextesPdf& textes,
                    const OuvreurPdf& ouvreur = ouvrirPdfPoppler, const Reconnaisseur& reconnaisseur = {});

// lirePDF on a reading thread of its own: the progress reports and then the result come back
// to the main thread in that order, and not at all once `contexte` is gone.
void lirePDFEnArrierePlan(const QString& chemin, const std::optional<QString>& motDePasse, const TextesPdf& textes,
                          QObject* contexte, std::function<void(int, int)> progression,
                          std::function<void(const ResultatPdf&)> fin, OuvreurPdf ouvreur = ouvrirPdfPoppler,
                          Reconnaisseur reconnaisseur = {});

// reconnaitreTexte on the recognition pool; the text comes back to the main thread, and not at
// all once `contexte` is gone.
void reconnaitreEnArrierePlan(const QImage& image, QObject* contexte, std::function<void(const QString&)> fin);

// The plain text of a document (RTF, RTFD, Word, OpenDocument, HTML, text); nothing when no
// way of reading it works or when it is binary data; too large when the file or its text is
// past the bounds of one document.
TexteDocument lireTexteDocument(const QString& chemin);

// The text of a web page (its encoding taken from the page, UTF-8 otherwise); too large past
// a few megabytes of page or the bounds of one document's text.
TexteDocument lireHtml(const QByteArray& octets);

// Word 97 files are read by antiword (found on PATH); without it they are neither read nor
// listed.
bool docLisible();

// Limits on office files, which are outside input.
inline constexpr qint64 kTailleMaxDocument = 128LL * 1024 * 1024;

} // namespace ReconnaissanceTexte

/*
 * Turns a PDF into text page by page: the text layer serves where it holds at least
 * kCaracteresPageTexte characters, and the other pages are drawn and passed to a recogniser.
 * lirePDF works on its calling thread, drawing in batches and blocking while the pool recognises
 * each one; the page list is shared with those tasks under a mutex. The background entry points
 * take such work off the caller's thread and queue their callbacks to the main thread.
 */
#include "documents/ReconnaissanceTexte.h"

#include "app/Traduction.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QTextBoundaryFinder>
#include <QThreadPool>

#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>

namespace ReconnaissanceTexte {

namespace {

class SourcePoppler : public SourcePages {
public:
    explicit SourcePoppler(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {
        m_document->setRenderHint(Poppler::Document::Antialiasing, true);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    }
    int nombrePages() override { return m_document->numPages(); }
    QString textePage(int page) override {
        const std::unique_ptr<Poppler::Page> p = m_document->page(page);
        // A null rectangle asks for the whole page. A page that fails to load gives an empty text,
        // so lirePDF counts it among those to recognise.
        return p ? p->text(QRectF()) : QString();
    }
    QImage rendrePage(int page, double echelle) override {
        const std::unique_ptr<Poppler::Page> p = m_document->page(page);
        // PDF sizes are in points, 72 to the inch, so a scale of 2 draws at 144 dots per inch.
        return p ? p->renderToImage(72.0 * echelle, 72.0 * echelle) : QImage();
    }
    double plusGrandCote(int page) override {
        const std::unique_ptr<Poppler::Page> p = m_document->page(page);
        if (!p)
            return 0;
        const QSizeF taille = p->pageSizeF();
        return std::max(taille.width(), taille.height());
    }

private:
    std::unique_ptr<Poppler::Document> m_document;
};

// User-perceived characters, counted up to `plafond`.
int graphemes(const QString& texte, int plafond) {
    QTextBoundaryFinder fin(QTextBoundaryFinder::Grapheme, texte);
    int nombre = 0;
    // toNextBoundary gives -1 at the end of the text; the ceiling ends the count early on a long
    // page. An e followed by a combining accent counts as one.
    while (nombre < plafond && fin.toNextBoundary() > 0)
        ++nombre;
    return nombre;
}

// Posts to the main thread; the call is dropped when `garde` is gone by then.
void posterAuThreadPrincipal(const QPointer<QObject>& garde, std::function<void()> appel) {
    // Queued even when called from the main thread, so appel runs later, from the event loop. The
    // guard is tested there and not when posting, because the context may be destroyed in between.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [garde, appel = std::move(appel)] {
            if (garde)
                appel();
        },
        Qt::QueuedConnection);
}

} // namespace

// Poppler writes its complaints about broken files and wrong passwords to the debug output;
// the reader reports failures itself.
static void ignorerErreurPoppler(const QString&, const QVariant&) {}

static std::unique_ptr<Poppler::Document> chargerPdf(const QString& chemin) {
    static const bool silence = (Poppler::setDebugErrorFunction(ignorerErreurPoppler, QVariant()), true);
    Q_UNUSED(silence);
    return Poppler::Document::load(chemin);
}

std::unique_ptr<SourcePages> ouvrirPdfPoppler(const QString& chemin, const std::optional<QString>& motDePasse) {
    std::unique_ptr<Poppler::Document> document = chargerPdf(chemin);
    if (!document)
        return nullptr;
    if (document->isLocked()) {
        if (!motDePasse)
            return nullptr;
        // Older files encode passwords in Latin-1; poppler answers true to unlock even when the
        // document stays locked, so only isLocked() counts.
        const QByteArray utf8 = motDePasse->toUtf8();
        document->unlock(utf8, utf8);
        const QByteArray latin1 = motDePasse->toLatin1();
        // A password in plain ASCII has the same bytes in both encodings, so a second try would
        // change nothing.
        if (document->isLocked() && latin1 != utf8)
            document->unlock(latin1, latin1);
        if (document->isLocked())
            return nullptr;
    }
    return std::make_unique<SourcePoppler>(std::move(document));
}

// Tells a locked file from an unreadable one, since ouvrirPdfPoppler answers null to both; a file
// that fails to load gives false.
bool pdfVerrouille(const QString& chemin) {
    const std::unique_ptr<Poppler::Document> document = chargerPdf(chemin);
    return document && document->isLocked();
}

double echelleRendu(double plusGrandCote) {
    if (plusGrandCote <= 1)
        return kEchelleRendu;
    // Keeps the longest side of the image within kPlusGrandCoteRendu pixels: were that limit 4000,
    // a side of 2000 points would be drawn at a scale of 2 at most.
    return std::min(kPlusGrandCoteRendu / plusGrandCote, kEchelleRendu);
}

// A null text means the file could not be opened; an empty one means it opened but gave no text.
// ouvreur is called untested and must be set, while rapport and reconnaisseur may be empty.
ResultatPdf lirePDF(const QString& chemin, const std::optional<QString>& motDePasse,
                    const std::function<void(int, int)>& rapport, const TextesPdf& textes, const OuvreurPdf& ouvreur,
                    const Reconnaisseur& reconnaisseur) {
    const std::unique_ptr<SourcePages> source = ouvreur(chemin, motDePasse);
    if (!source)
        return {std::nullopt, 0};
    const int n = std::max(0, source->nombrePages());
    QStringList pages(n);
    QList<int> aReconnaitre;
    for (int i = 0; i < n; ++i) {
        const QString texte = source->textePage(i).trimmed();
        if (graphemes(texte, kCaracteresPageTexte) >= kCaracteresPageTexte)
            pages[i] = texte;
        else
            aReconnaitre.append(i);
    }

    if (!aReconnaitre.isEmpty()) {
        const auto signaler = [&](int faites) {
            if (n >= 2 && rapport)
                rapport(faites, n);
        };
        const Reconnaisseur reconnaitre = reconnaisseur ? reconnaisseur : [](const QImage& image, double resolution) {
            return reconnaitreTexte(image, resolution);
        };
        // Pages read directly count as done from the start: with 10 pages of which 4 need
        // recognition, the first report is 6 of 10.
        int faites = n - int(aReconnaitre.size());
        signaler(faites);
        QMutex verrou;
        for (qsizetype debut = 0; debut < aReconnaitre.size(); debut += kPagesParLot) {
            const qsizetype fin = std::min(debut + kPagesParLot, aReconnaitre.size());
            // Pages are drawn here, on the reading thread that owns the document; the pool
            // only ever sees finished images, and at most one batch of them exists at a time.
            QSemaphore termines;
            for (qsizetype k = debut; k < fin; ++k) {
                const int page = aReconnaitre[k];
                const double echelle = echelleRendu(source->plusGrandCote(page));
                QImage image = source->rendrePage(page, echelle);
                // The task borrows pages, verrou, termines and reconnaitre by reference, which
                // holds because the acquire below waits for the whole batch; page and echelle
                // change at each turn and are copied.
                lancerSurPool([&, page, echelle, image = std::move(image)] {
                    const QString texte = image.isNull() ? QString() : reconnaitre(image, 72.0 * echelle);
                    {
                        // Recognition runs before the lock is taken, so pages can proceed in
                        // parallel and wait for each other just to reach the shared list.
                        QMutexLocker garde(&verrou);
                        if (texte.size() > pages[page].size())
                            pages[page] = texte;
                    }
                    termines.release();
                });
            }
            termines.acquire(int(fin - debut));
            faites += int(fin - debut);
            signaler(faites);
        }
    }

    // Also true of a document with no pages, which gives an empty text and a count of 0.
    if (std::all_of(pages.cbegin(), pages.cend(), [](const QString& p) { return p.isEmpty(); }))
        return {QString(), n};
    if (n == 1)
        return {pages[0], 1};
    QStringList blocs;
    blocs.reserve(n);
    for (int k = 0; k < n; ++k)
        blocs.append(remplirValeurs(textes.entetePage, {QString::number(k + 1)}) +
                     (pages[k].isEmpty() ? textes.pageSansTexte : pages[k]));
    return {blocs.join(QStringLiteral("\n\n")), n};
}

void lirePDFEnArrierePlan(const QString& chemin, const std::optional<QString>& motDePasse, const TextesPdf& textes,
                          QObject* contexte, std::function<void(int, int)> progression,
                          std::function<void(const ResultatPdf&)> fin, OuvreurPdf ouvreur,
                          Reconnaisseur reconnaisseur) {
    const QPointer<QObject> garde(contexte);
    // The reading thread waits for the recognition pool, so it must not be one of its threads.
    QThreadPool::globalInstance()->start([=] {
        const auto rapport = [&](int faites, int total) {
            // Progress and the final result are posted from this one thread to the same receiver,
            // so they arrive in order and fin comes last.
            posterAuThreadPrincipal(garde, [progression, faites, total] { progression(faites, total); });
        };
        const ResultatPdf resultat = lirePDF(chemin, motDePasse, rapport, textes, ouvreur, reconnaisseur);
        posterAuThreadPrincipal(garde, [fin, resultat] { fin(resultat); });
    });
}

void reconnaitreEnArrierePlan(const QImage& image, QObject* contexte, std::function<void(const QString&)> fin) {
    const QPointer<QObject> garde(contexte);
    lancerSurPool([=] {
        const QString texte = reconnaitreTexte(image);
        posterAuThreadPrincipal(garde, [fin, texte] { fin(texte); });
    });
}

} // namespace ReconnaissanceTexte

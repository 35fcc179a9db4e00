// Text recognition and PDF reading with the real recogniser and poppler: lines in reading order,
// images upright, scanned pages recognised four at a time off the main thread, pages assembled
// under their headings, locked PDFs read only with their password.
#include "ImagesTest.h"
#include "documents/ReconnaissanceTexte.h"
#include "support/EnvironnementTest.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageWriter>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>

using namespace ReconnaissanceTexte;

// Lets an optional password travel through QVariant as a data column of pdfProtege; it has to be
// declared at global scope before that use.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The first text is the heading, where %@ gives way to the page number ("Page 4"); the second
// stands in for a page that yields no text.
const TextesPdf kTextes{QStringLiteral("Page %@\n\n"), QStringLiteral("Page sans texte.")};
// Its 52 characters are well above the 20 from which a page's own text is used instead of a
// recognition.
const QString kTextePage = QStringLiteral("Ceci est une page de texte avec assez de caractères.");

// A JPEG with an EXIF orientation: `orientation` 6 asks viewers to turn it a quarter clockwise.
QByteArray jpegOriente(const QImage& image, quint16 orientation) {
    // Qt writes a plain JPEG in memory, then an Exif segment is built by hand and slipped in.
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter(&tampon, "jpeg").write(image);
    // A TIFF header: big-endian mark, the number 42 ('*'), then the offset 8 of the first
    // directory, just behind it. The explicit lengths here and below are needed because the
    // literals contain zero bytes.
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, count 1
    // A SHORT fills the first half of the four-byte value field, high byte first: 6 becomes 00 06
    // 00 00.
    tiff += char(orientation >> 8) + QByteArray(1, char(orientation & 0xFF)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // The segment length counts its own two bytes but not the FF E1 marker: 6 for "Exif" and its
    // zeros, 26 of TIFF data and 2 give 34.
    const int longueur = int(app1.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(longueur >> 8);
    segment += char(longueur & 0xFF);
    segment += app1;
    // The first two bytes are the start-of-image marker; the segment goes right after them, ahead
    // of everything the writer produced.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QString documentTest(const QString& nom) {
    return QStringLiteral(CORVELUNE_DONNEES_TEST "/documents/") + nom;
}

} // namespace

class TestReconnaissance : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

    // Files made by the tests share one temporary folder for the whole run, so each test uses
    // names of its own.
    QString chemin(const QString& nom) const { return m_dossier.filePath(nom); }

private slots:
    void initTestCase() {
        QVERIFY(m_dossier.isValid());
        // As in a user's session: OpenMP, loaded with the recogniser, is free to start threads.
        qunsetenv("OMP_THREAD_LIMIT");
    }

    // A page recognised on the pool runs on its pool thread alone: the recogniser's parallel loops
    // start no threads of their own beside the pool's.
    void pageSurLePoolSansAutresThreads() {
        // Linux keeps one entry per thread of the process in this folder, so the count includes
        // threads started by libraries.
        const auto threads = [] {
            return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        };
        const QImage image = imageTexte({"Le chat dort sur la table", "Demain nous irons au marché"});
        // Counted before the pool is used: the one thread it may add is the + 1 allowed at the
        // end.
        const qsizetype avant = threads();
        QSemaphore fini;
        QString texte;
        lancerSurPool([&] {
            texte = reconnaitreTexte(image);
            fini.release();
        });
        // Acquiring the semaphore also guarantees that the text written on the pool thread is
        // visible here.
        QVERIFY(fini.tryAcquire(1, 120000));
        QVERIFY2(texte.contains(u"chat dort"), qPrintable(texte));
        QCOMPARE_LE(threads(), avant + 1);
    }

    // The interface language leads, French and English follow, and none is repeated: "en" gives
    // eng+fra, not eng+fra+eng.
    void languesSelonLInterface_data() {
        QTest::addColumn<QString>("langue");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("français") << "fr"
                                  << "fra+eng";
        QTest::newRow("anglais : eng une fois") << "en"
                                                << "eng+fra";
        QTest::newRow("allemand") << "de"
                                  << "deu+fra+eng";
    }
    void languesSelonLInterface() {
        QFETCH(QString, langue);
        QFETCH(QString, attendu);
        EnvironnementTest::stockerLangue(langue);
        QCOMPARE(languesTesseract(), attendu);
        EnvironnementTest::stockerLangue(QString());
    }

    // Only fragments are searched, which tolerates a misread letter elsewhere. Exactly one line
    // break means the two lines are neither merged nor parted by a blank line, and that none
    // trails at the end.
    void deuxLignesFrancaisesDansLOrdre() {
        const QString texte =
            reconnaitreTexte(imageTexte({"Le chat dort sur la table", "Demain nous irons au marché"}));
        const qsizetype chat = texte.indexOf(u"chat dort");
        const qsizetype marche = texte.indexOf(u"irons au");
        QVERIFY2(chat >= 0 && marche > chat, qPrintable(texte));
        QCOMPARE(texte.count(u'\n'), 1);
    }

    void imageBlancheOuSansDonnees() {
        QImage blanche(1200, 800, QImage::Format_RGB32);
        blanche.fill(Qt::white);
        QCOMPARE(reconnaitreTexte(blanche), QString());

        // Without any language data the recogniser is not even started.
        const QByteArray avant = qgetenv("TESSDATA_PREFIX");
        // An empty data folder leaves no language to offer, so the language string is empty and
        // even a readable image gives no text.
        QTemporaryDir vide;
        qputenv("TESSDATA_PREFIX", QFile::encodeName(vide.path()));
        QCOMPARE(languesTesseract(), QString());
        QCOMPARE(reconnaitreTexte(imageTexte({"Le chat dort sur la table"})), QString());
        // An empty saved value is taken as unset and the variable is removed again; the later
        // tests need the real data back.
        if (avant.isEmpty())
            qunsetenv("TESSDATA_PREFIX");
        else
            qputenv("TESSDATA_PREFIX", avant);
    }

    void jpegTourneLuDroit() {
        // Stored a quarter turn anticlockwise, with the orientation that puts it upright.
        const QImage droite = imageTexte({"Le chat dort sur la table"}, 48, QSize(1400, 200));
        // The 1400×200 image is stored as 200×1400. Only a reader that applies the orientation
        // gets the first size back, so the size check alone catches an ignored tag.
        const QImage couchee = droite.transformed(QTransform().rotate(-90));
        QFile fichier(chemin("photo.jpg"));
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write(jpegOriente(couchee, 6));
        fichier.close();
        const QImage vignette = vignetteImage(chemin("photo.jpg"));
        QCOMPARE(vignette.size(), droite.size());
        QVERIFY2(reconnaitreTexte(vignette).contains(u"chat dort"), qPrintable(reconnaitreTexte(vignette)));
    }

    void vignetteBorneeEtFichierIlisible() {
        QImage grande(5200, 1300, QImage::Format_RGB32);
        grande.fill(Qt::white);
        QVERIFY(grande.save(chemin("grande.png")));
        // The longer side is halved from 5200 to 2600 and the other follows in proportion, 1300 to
        // 650.
        QCOMPARE(vignetteImage(chemin("grande.png")).size(), QSize(2600, 650));
        QFile faux(chemin("faux.png"));
        QVERIFY(faux.open(QIODevice::WriteOnly));
        // The start of a PNG signature followed by plain text: the name and first bytes look
        // right, yet decoding must end in a null image.
        faux.write("\x89PNG pas une image");
        faux.close();
        QVERIFY(vignetteImage(chemin("faux.png")).isNull());
    }

    // A side of 842 points at 300/72 gives about 3508 pixels, under the cap. 1800 points would
    // give 7500, so the scale falls to 3600/1800 = 2. A tiny page is not enlarged beyond 300 dpi.
    void echelleDeRendu() {
        QCOMPARE(echelleRendu(842), 300.0 / 72.0); // A4: 300 dpi
        QCOMPARE(echelleRendu(1800), 2.0);         // capped to 3600 pixels
        QCOMPARE(echelleRendu(0.5), 300.0 / 72.0);
    }

    // A scanned 10 pt page, alone: recognised at the rendering's resolution, no heading, no progress.
    void pageScanneeSeule() {
        const QImage scan =
            imageTexte({"Le chat dort sur la table", "Demain nous irons au marché"}, 42, QSize(2480, 400));
        ecrirePdf(chemin("scan.pdf"), {{QString(), scan}});
        int rapports = 0;
        // Without the last two arguments, lirePDF uses its default opener and recogniser, so this
        // reads the scan for real.
        const ResultatPdf resultat = lirePDF(
            chemin("scan.pdf"), std::nullopt, [&](int, int) { ++rapports; }, kTextes);
        QCOMPARE(resultat.pages, 1);
        QVERIFY(resultat.texte);
        QVERIFY2(resultat.texte->contains(u"chat dort") && resultat.texte->contains(u"irons au"),
                 qPrintable(*resultat.texte));
        QVERIFY(!resultat.texte->startsWith(u"Page"));
        QCOMPARE(rapports, 0);
    }

    // Three text pages then seven scans: progress 3, 7, 10 of 10 on the main thread before the
    // result; never more than four recognitions at once, never on the main thread.
    void lotsDeQuatreEtProgression() {
        QList<PageTest> pages;
        for (int i = 0; i < 3; ++i)
            pages.append({kTextePage + QString::number(i + 1), {}});
        // Blank scans are enough, as the recogniser passed below never looks at the pixels.
        QImage scan(400, 300, QImage::Format_RGB32);
        scan.fill(Qt::white);
        for (int i = 0; i < 7; ++i)
            pages.append({QString(), scan});
        ecrirePdf(chemin("dix.pdf"), pages);

        // Atomic because recognitions running side by side on several threads update them.
        std::atomic<int> enCours{0}, maximum{0}, appels{0};
        std::atomic<bool> surPrincipal{false}, premiereAttendue{false};
        QThread* principal = QThread::currentThread();
        // Stands in for the real recogniser: it notes its thread and how many calls overlap, then
        // returns a fixed text.
        const Reconnaisseur instrumente = [&](const QImage& image, double resolution) {
            surPrincipal = surPrincipal || QThread::currentThread() == principal;
            const int n = ++enCours;
            int m = maximum;
            // Raises the maximum to n without losing a higher value from another thread: a failed
            // exchange reloads m, and the loop stops once m is at least n.
            while (n > m && !maximum.compare_exchange_weak(m, n)) {
            }
            // The first recognition waits (bounded) for a second one to run beside it, so that
            // running them together shows however slow the machine is.
            if (!premiereAttendue.exchange(true)) {
                const QDeadlineTimer limite(20000);
                while (maximum < 2 && !limite.hasExpired())
                    QThread::msleep(5);
            }
            // Keeps each call in progress for a moment, so that a fifth one let in by mistake
            // would overlap the others and be counted.
            QThread::msleep(30);
            --enCours;
            ++appels;
            // Text comes back only for a real image at 300 dpi, so a wrong resolution shows up as
            // missing "texte reconnu" in the final checks.
            return image.isNull() || resolution != 300.0 ? QString() : QStringLiteral("texte reconnu");
        };

        QObject contexte;
        // Plain variables are enough for the callbacks, which must run on the main thread;
        // horsPrincipal records any that does not.
        QList<QPair<int, int>> progression;
        QSet<QString> finis;
        bool progressionApresFin = false, horsPrincipal = false;
        QList<ResultatPdf> resultats;
        const auto lancer = [&](const QString& pdf) {
            // The callbacks copy the path because they run after lancer has returned, when its
            // parameter no longer exists.
            lirePDFEnArrierePlan(
                pdf, std::nullopt, kTextes, &contexte,
                [&, pdf](int faites, int total) {
                    horsPrincipal = horsPrincipal || QThread::currentThread() != principal;
                    progressionApresFin = progressionApresFin || finis.contains(pdf);
                    if (pdf.endsWith(u"dix.pdf"))
                        progression.append({faites, total});
                },
                [&, pdf](const ResultatPdf& r) {
                    horsPrincipal = horsPrincipal || QThread::currentThread() != principal;
                    finis.insert(pdf);
                    resultats.append(r);
                },
                ouvrirPdfPoppler, instrumente);
        };
        // Two readings at once share the one pool.
        QFile::copy(chemin("dix.pdf"), chemin("copie.pdf"));
        // Both readings start before any waiting. The wait then runs the event loop, which
        // delivers their callbacks to this thread.
        lancer(chemin("dix.pdf"));
        lancer(chemin("copie.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(resultats.size(), 2, 60000);

        // Pages with text of their own are reported together, then the scans in batches: 3, 3 + 4
        // = 7, 7 + 3 = 10. Only dix.pdf is recorded, since the reports of the two readings may
        // interleave.
        QCOMPARE(progression, (QList<QPair<int, int>>{{3, 10}, {7, 10}, {10, 10}}));
        QVERIFY(!progressionApresFin);
        QVERIFY(!horsPrincipal);
        QVERIFY(!surPrincipal);
        // Seven scans in each of the two documents; the text pages never reach the recogniser.
        QCOMPARE(appels.load(), 14);
        QVERIFY2(maximum <= 4, qPrintable(QString::number(maximum)));
        if (poolReconnaissance().maxThreadCount() >= 2) // a single-core machine runs them one by one
            QVERIFY(maximum >= 2);
        // Either reading may finish first, but the files are copies, so the expected text is the
        // same.
        const QString texte = *resultats.first().texte;
        QCOMPARE(resultats.first().pages, 10);
        QVERIFY2(texte.startsWith(QStringLiteral("Page 1\n\n") + kTextePage + u'1'), qPrintable(texte.left(200)));
        QVERIFY(texte.contains(QStringLiteral("\n\nPage 4\n\ntexte reconnu\n\nPage 5\n\n")));
        QVERIFY(texte.endsWith(QStringLiteral("Page 10\n\ntexte reconnu")));
    }

    // Page 1 has 12 characters and a picture with nothing to recognise: its characters are not
    // kept. A page with exactly 20 characters is never drawn; one with 19 is.
    void pagesCourtes() {
        // The threshold counts characters, not bytes: "Dix-neuf caractères" has 19 characters but
        // takes 20 bytes in UTF-8, and counting those would wrongly spare page 3 a recognition.
        ecrirePdf(chemin("courtes.pdf"), {{QStringLiteral("Douze carac."), {}},
                                          {QStringLiteral("Vingt caractères ici"), {}},
                                          {QStringLiteral("Dix-neuf caractères"), {}}});
        std::atomic<int> appels{0};
        const ResultatPdf resultat = lirePDF(
            chemin("courtes.pdf"), std::nullopt, [](int, int) {}, kTextes, ouvrirPdfPoppler,
            [&](const QImage&, double) {
                ++appels;
                return QString();
            });
        // Pages 1 and 3 are recognised. Both get an empty result, so the replacement text takes
        // the place of their few characters.
        QCOMPARE(appels.load(), 2);
        QCOMPARE(resultat.texte.value_or(QString()),
                 QStringLiteral("Page 1\n\nPage sans texte.\n\nPage 2\n\nVingt caractères ici\n\nPage 3\n\n"
                                "Page sans texte."));
    }

    void pdfVideOuIlisible() {
        // A valid PDF without any page.
        QByteArray pdf = "%PDF-1.4\n";
        // The cross-reference table needs the byte offset of each object, so the size is noted
        // just before the object is appended; this first one starts at 9, after the header line.
        const qsizetype objet1 = pdf.size();
        pdf += "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
        const qsizetype objet2 = pdf.size();
        pdf += "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n";
        const qsizetype xref = pdf.size();
        // Each entry must be exactly 20 bytes, hence the offsets padded to ten digits and the
        // space before each line break.
        pdf += "xref\n0 3\n0000000000 65535 f \n" + QByteArray::number(objet1).rightJustified(10, '0') + " 00000 n \n" +
               QByteArray::number(objet2).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer << /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        QFile vide(chemin("vide.pdf"));
        QVERIFY(vide.open(QIODevice::WriteOnly));
        vide.write(pdf);
        vide.close();
        const ResultatPdf zero = lirePDF(chemin("vide.pdf"), std::nullopt, {}, kTextes);
        // An empty document is a success holding an empty string, unlike the missing file below,
        // which gives no text at all.
        QCOMPARE(zero.texte, std::optional<QString>(QString()));
        QCOMPARE(zero.pages, 0);

        const ResultatPdf absent = lirePDF(chemin("absent.pdf"), std::nullopt, {}, kTextes);
        QVERIFY(!absent.texte);
        QCOMPARE(absent.pages, 0);
    }

    // No password and an empty one are separate rows, as the optional tells them apart; both must
    // fail. "Secret" differs from the right one only by its capital.
    void pdfProtege_data() {
        QTest::addColumn<std::optional<QString>>("motDePasse");
        QTest::addColumn<bool>("lu");
        QTest::newRow("sans mot de passe") << std::optional<QString>() << false;
        QTest::newRow("vide") << std::optional<QString>(QString()) << false;
        QTest::newRow("faux") << std::optional<QString>(QStringLiteral("Secret")) << false;
        QTest::newRow("juste") << std::optional<QString>(QStringLiteral("secret")) << true;
    }
    void pdfProtege() {
        QFETCH(std::optional<QString>, motDePasse);
        QFETCH(bool, lu);
        // Confirms first that the file is locked, so that a refusal below can be put down to the
        // password.
        QVERIFY(pdfVerrouille(documentTest("protege.pdf")));
        const ResultatPdf resultat = lirePDF(documentTest("protege.pdf"), motDePasse, {}, kTextes);
        QCOMPARE(bool(resultat.texte), lu);
        // A refused document reports 0 pages rather than its real count of 1.
        QCOMPARE(resultat.pages, lu ? 1 : 0);
        if (lu)
            QVERIFY2(resultat.texte->contains(u"Texte du document protégé"), qPrintable(*resultat.texte));
    }
};

CORVELUNE_TEST_MAIN(TestReconnaissance)
#include "tst_reconnaissance.moc"

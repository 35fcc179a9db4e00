#include "documents/ReconnaissanceTexte.h"

#include "app/Langue.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace ReconnaissanceTexte {

namespace {

// Lines the recogniser is less sure of than this are noise (specks, textures, blank pages).
constexpr float kConfianceMinimale = 45.0f;
constexpr int kCotePlusLongImage = 2600;
constexpr int kPoolMaximum = 4;

QString dossierDonnees() {
    const QByteArray prefixe = qgetenv("TESSDATA_PREFIX");
    if (!prefixe.isEmpty())
        return QString::fromLocal8Bit(prefixe);
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

// One engine per thread, kept for the thread's life: loading the language data takes longer
// than recognising a line, and an engine must never be shared between threads.
struct Moteur {
    std::unique_ptr<tesseract::TessBaseAPI> api;
    QString cle;
    bool pret = false;
};

tesseract::TessBaseAPI* moteurDuThread(const QString& dossier, const QString& langues) {
    thread_local Moteur moteur;
    const QString cle = dossier + u'|' + langues;
    if (moteur.cle != cle || !moteur.api) {
        moteur.api = std::make_unique<tesseract::TessBaseAPI>();
        moteur.cle = cle;
        moteur.pret = moteur.api->Init(QFile::encodeName(dossier).constData(), langues.toUtf8().constData(),
                                       tesseract::OEM_DEFAULT) == 0;
        if (moteur.pret) {
            moteur.api->SetPageSegMode(tesseract::PSM_AUTO);
            moteur.api->SetVariable("debug_file", "/dev/null");
        }
    }
    return moteur.pret ? moteur.api.get() : nullptr;
}

// Pages run in parallel on the pool, not inside each page. libgomp reads OMP_THREAD_LIMIT only
// once, when it is loaded, and the recogniser names its own thread counts in its parallel loops,
// which a thread count per thread does not bound: with no active parallel level allowed, each
// loop runs on the thread that reaches it. The setting belongs to each thread OpenMP did not
// create. libgomp comes with Tesseract into this module's own scope, out of the program's.
void unThreadOpenMP() {
    thread_local bool fait = false;
    if (fait)
        return;
    fait = true;
    void* openMP = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!openMP)
        return;
    using Fonction = void (*)(int);
    if (auto fonction = reinterpret_cast<Fonction>(dlsym(openMP, "omp_set_max_active_levels")))
        fonction(0);
    dlclose(openMP);
}

QImage imageGrise(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    // Transparent parts are paper, not ink.
    QImage fond(image.size(), QImage::Format_RGB32);
    fond.fill(Qt::white);
    QPainter peintre(&fond);
    peintre.drawImage(0, 0, image);
    peintre.end();
    return fond.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace

QString languesTesseract() {
    const QString dossier = dossierDonnees();
    QStringList codes;
    for (const QString& etiquette : languesReconnaissance()) {
        const QString langue = etiquette.section(u'-', 0, 0);
        QString code;
        if (langue == u"fr")
            code = QStringLiteral("fra");
        else if (langue == u"en")
            code = QStringLiteral("eng");
        else if (langue == u"es")
            code = QStringLiteral("spa");
        else if (langue == u"de")
            code = QStringLiteral("deu");
        else if (langue == u"it")
            code = QStringLiteral("ita");
        if (code.isEmpty() || codes.contains(code))
            continue;
        if (QFileInfo::exists(dossier + u'/' + code + QStringLiteral(".traineddata")))
            codes.append(code);
    }
    return codes.join(u'+');
}

QString reconnaitreTexte(const QImage& image, double resolution) {
    if (image.isNull() || image.width() < 3 || image.height() < 3)
        return {};
    unThreadOpenMP();
    const QString langues = languesTesseract();
    if (langues.isEmpty())
        return {};
    tesseract::TessBaseAPI* api = moteurDuThread(dossierDonnees(), langues);
    if (!api)
        return {};

    const QImage grise = imageGrise(image);
    api->SetImage(grise.constBits(), grise.width(), grise.height(), 1, int(grise.bytesPerLine()));
    api->SetSourceResolution(std::clamp(int(resolution + 0.5), 70, 1200));
    QList<Ligne> lignes;
    if (api->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        const double largeur = grise.width();
        const double hauteur = grise.height();
        if (it) {
            do {
                if (it->Empty(tesseract::RIL_TEXTLINE))
                    continue;
                if (it->Confidence(tesseract::RIL_TEXTLINE) < kConfianceMinimale)
                    continue;
                std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!utf8)
                    continue;
                QString texte = QString::fromUtf8(utf8.get());
                while (texte.endsWith(u'\n') || texte.endsWith(u'\r'))
                    texte.chop(1);
                int gauche = 0, haut = 0, droite = 0, bas = 0;
                if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &gauche, &haut, &droite, &bas))
                    continue;
                lignes.append({texte, gauche / largeur, haut / hauteur, (bas - haut) / hauteur});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api->Clear();
    return mettreEnPage(std::move(lignes));
}

QThreadPool& poolReconnaissance() {
    static QThreadPool pool;
    static const bool regle = [] {
        pool.setMaxThreadCount(std::min(kPoolMaximum, std::max(1, QThread::idealThreadCount())));
        // Threads stay, and with them their engines and language data.
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(regle);
    return pool;
}

void lancerSurPool(std::function<void()> travail) {
    poolReconnaissance().start([travail = std::move(travail)] {
        unThreadOpenMP();
        travail();
    });
}

QImage vignetteImage(const QString& chemin) {
    QImageReader lecteur(chemin);
    lecteur.setAutoTransform(true);
    const QSize taille = lecteur.size();
    if (taille.isValid() && std::max(taille.width(), taille.height()) > kCotePlusLongImage)
        lecteur.setScaledSize(taille.scaled(kCotePlusLongImage, kCotePlusLongImage, Qt::KeepAspectRatio));
    QImage image = lecteur.read();
    if (image.isNull())
        return {};
    if (std::max(image.width(), image.height()) > kCotePlusLongImage)
        image = image.scaled(kCotePlusLongImage, kCotePlusLongImage, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ReconnaissanceTexte

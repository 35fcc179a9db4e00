// The program's side of the reading engine: each function opens the module "documents" (poppler,
// Tesseract, libarchive) on its first use and hands the work to it. Without the module nothing is
// read, and the reader says its own failure sentence.
#include "documents/module/FonctionsDocuments.h"

#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/ModuleMoteur.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace {

const FonctionsDocuments* module() {
    static const FonctionsDocuments* const fonctions = [] {
        const auto acces = reinterpret_cast<const FonctionsDocuments* (*)()>(
            ModuleMoteur::fonction("documents", "corvelune_fonctions_documents"));
        return acces ? acces() : nullptr;
    }();
    return fonctions;
}

// What the module takes from the program: named here so that every program that can open it
// holds them.
[[gnu::used]] const void* const kPourLeModule[] = {
    reinterpret_cast<const void*>(&ReconnaissanceTexte::mettreEnPage),
    reinterpret_cast<const void*>(&remplirValeurs),
    reinterpret_cast<const void*>(&languesReconnaissance),
};

// A result that never comes from the module still reaches the main thread, after the call.
void plusTard(QObject* contexte, std::function<void()> appel) {
    const QPointer<QObject> garde(contexte);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [garde, appel = std::move(appel)] {
            if (garde)
                appel();
        },
        Qt::QueuedConnection);
}

} // namespace

namespace ReconnaissanceTexte {

QString reconnaitreTexte(const QImage& image, double resolution) {
    return module() ? module()->reconnaitreTexte(image, resolution) : QString();
}

QString languesTesseract() {
    return module() ? module()->languesTesseract() : QString();
}

QThreadPool& poolReconnaissance() {
    if (module())
        return module()->poolReconnaissance();
    static QThreadPool pool;
    return pool;
}

void lancerSurPool(std::function<void()> travail) {
    if (module())
        module()->lancerSurPool(std::move(travail));
    else
        poolReconnaissance().start(std::move(travail));
}

QImage vignetteImage(const QString& chemin) {
    return module() ? module()->vignetteImage(chemin) : QImage();
}

std::unique_ptr<SourcePages> ouvrirPdfPoppler(const QString& chemin, const std::optional<QString>& motDePasse) {
    return module() ? module()->ouvrirPdfPoppler(chemin, motDePasse) : nullptr;
}

bool pdfVerrouille(const QString& chemin) {
    return module() && module()->pdfVerrouille(chemin);
}

double echelleRendu(double plusGrandCote) {
    return module() ? module()->echelleRendu(plusGrandCote) : kEchelleRendu;
}

ResultatPdf lirePDF(const QString& chemin, const std::optional<QString>& motDePasse,
                    const std::function<void(int, int)>& rapport, const TextesPdf& textes, const OuvreurPdf& ouvreur,
                    const Reconnaisseur& reconnaisseur) {
    if (!module())
        return {std::nullopt, 0};
    return module()->lirePDF(chemin, motDePasse, rapport, textes, ouvreur, reconnaisseur);
}

void lirePDFEnArrierePlan(const QString& chemin, const std::optional<QString>& motDePasse, const TextesPdf& textes,
                          QObject* contexte, std::function<void(int, int)> progression,
                          std::function<void(const ResultatPdf&)> fin, OuvreurPdf ouvreur,
                          Reconnaisseur reconnaisseur) {
    if (!module()) {
        plusTard(contexte, [fin] { fin({std::nullopt, 0}); });
        return;
    }
    module()->lirePDFEnArrierePlan(chemin, motDePasse, textes, contexte, std::move(progression), std::move(fin),
                                   std::move(ouvreur), std::move(reconnaisseur));
}

void reconnaitreEnArrierePlan(const QImage& image, QObject* contexte, std::function<void(const QString&)> fin) {
    if (!module()) {
        plusTard(contexte, [fin] { fin(QString()); });
        return;
    }
    module()->reconnaitreEnArrierePlan(image, contexte, std::move(fin));
}

} // namespace ReconnaissanceTexte

std::optional<QString> lireOfficeFichier(const QString& chemin, const LimitesOffice& limites) {
    return module() ? module()->lireOfficeFichier(chemin, limites) : std::nullopt;
}

std::optional<QString> lireOfficeMemoire(const QByteArray& octets, const LimitesOffice& limites) {
    return module() ? module()->lireOfficeMemoire(octets, limites) : std::nullopt;
}

// The program's side of the reading engine: each function opens the module "documents" (poppler,
// Tesseract) on its first use and hands the work to it. Without the module nothing is
// read, and the reader says its own failure sentence.
#include "documents/module/FonctionsDocuments.h"

#include "app/FilPrincipal.h"
#include "app/Langue.h"
#include "app/Traduction.h"
#include "platform/ModuleMoteur.h"

#include <QPointer>
#include <QThreadPool>

namespace {

const FonctionsDocuments* module() {
    return ModuleMoteur::table<FonctionsDocuments>("documents", "corvelune_fonctions_documents");
}

// What the module takes from the program: named here so that every program that can open it
// holds them.
[[gnu::used]] const void* const kPourLeModule[] = {
    reinterpret_cast<const void*>(&ReconnaissanceTexte::mettreEnPage),
    reinterpret_cast<const void*>(&remplirValeurs),
    reinterpret_cast<const void*>(&languesReconnaissance),
};

// A result that never comes from the module still reaches the main thread after the call, and
// not at all once `contexte` is gone.
void plusTard(QObject* contexte, std::function<void()> appel) {
    surFilPrincipal([garde = QPointer<QObject>(contexte), appel = std::move(appel)] {
        if (garde)
            appel();
    });
}

} // namespace

namespace ReconnaissanceTexte {

bool moteurDisponible() {
    return module() != nullptr;
}

QString reconnaitreTexte(const QImage& image, double resolution) {
    const FonctionsDocuments* fonctions = module();
    return fonctions ? fonctions->reconnaitreTexte(image, resolution) : QString();
}

QString languesTesseract() {
    const FonctionsDocuments* fonctions = module();
    return fonctions ? fonctions->languesTesseract() : QString();
}

QThreadPool& poolReconnaissance() {
    if (const FonctionsDocuments* fonctions = module())
        return fonctions->poolReconnaissance();
    static QThreadPool pool;
    return pool;
}

void lancerSurPool(std::function<void()> travail) {
    if (const FonctionsDocuments* fonctions = module())
        fonctions->lancerSurPool(std::move(travail));
    else
        poolReconnaissance().start(std::move(travail));
}

QImage vignetteImage(const QString& chemin) {
    const FonctionsDocuments* fonctions = module();
    return fonctions ? fonctions->vignetteImage(chemin) : QImage();
}

std::unique_ptr<SourcePages> ouvrirPdfPoppler(const QString& chemin, const std::optional<QString>& motDePasse) {
    const FonctionsDocuments* fonctions = module();
    return fonctions ? fonctions->ouvrirPdfPoppler(chemin, motDePasse) : nullptr;
}

bool pdfVerrouille(const QString& chemin) {
    const FonctionsDocuments* fonctions = module();
    return fonctions && fonctions->pdfVerrouille(chemin);
}

double echelleRendu(double plusGrandCote) {
    const FonctionsDocuments* fonctions = module();
    return fonctions ? fonctions->echelleRendu(plusGrandCote) : kEchelleRendu;
}

ResultatPdf lirePDF(const QString& chemin, const std::optional<QString>& motDePasse,
                    const std::function<void(int, int)>& rapport, const TextesPdf& textes, const OuvreurPdf& ouvreur,
                    const Reconnaisseur& reconnaisseur) {
    const FonctionsDocuments* fonctions = module();
    if (!fonctions)
        return {std::nullopt, 0};
    return fonctions->lirePDF(chemin, motDePasse, rapport, textes, ouvreur, reconnaisseur);
}

void lirePDFEnArrierePlan(const QString& chemin, const std::optional<QString>& motDePasse, const TextesPdf& textes,
                          QObject* contexte, std::function<void(int, int)> progression,
                          std::function<void(const ResultatPdf&)> fin, OuvreurPdf ouvreur,
                          Reconnaisseur reconnaisseur) {
    const FonctionsDocuments* fonctions = module();
    if (!fonctions) {
        plusTard(contexte, [fin] { fin({std::nullopt, 0}); });
        return;
    }
    fonctions->lirePDFEnArrierePlan(chemin, motDePasse, textes, contexte, std::move(progression), std::move(fin),
                                    std::move(ouvreur), std::move(reconnaisseur));
}

void reconnaitreEnArrierePlan(const QImage& image, QObject* contexte, std::function<void(const QString&)> fin) {
    const FonctionsDocuments* fonctions = module();
    if (!fonctions) {
        plusTard(contexte, [fin] { fin(QString()); });
        return;
    }
    fonctions->reconnaitreEnArrierePlan(image, contexte, std::move(fin));
}

} // namespace ReconnaissanceTexte

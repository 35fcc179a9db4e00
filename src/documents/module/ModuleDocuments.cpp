// The reading engine's module, opened by the first image or PDF read.
#include "documents/module/FonctionsDocuments.h"

extern "C" Q_DECL_EXPORT const FonctionsDocuments* corvelune_fonctions_documents() {
    using namespace ReconnaissanceTexte;
    static const FonctionsDocuments fonctions{
        sizeof(FonctionsDocuments),
        reconnaitreTexte,
        languesTesseract,
        poolReconnaissance,
        lancerSurPool,
        vignetteImage,
        ouvrirPdfPoppler,
        pdfVerrouille,
        echelleRendu,
        lirePDF,
        lirePDFEnArrierePlan,
        reconnaitreEnArrierePlan,
    };
    return &fonctions;
}

#pragma once

#include "documents/ReconnaissanceTexte.h"

// The reading engine's functions that hold PDF reading (poppler) and text recognition
// (Tesseract), as the module "documents" hands them to the program.
struct FonctionsDocuments {
    // Its own size as the module was built: the program refuses a table of another shape.
    quint32 taille;
    decltype(&ReconnaissanceTexte::reconnaitreTexte) reconnaitreTexte;
    decltype(&ReconnaissanceTexte::languesTesseract) languesTesseract;
    decltype(&ReconnaissanceTexte::poolReconnaissance) poolReconnaissance;
    decltype(&ReconnaissanceTexte::lancerSurPool) lancerSurPool;
    decltype(&ReconnaissanceTexte::vignetteImage) vignetteImage;
    decltype(&ReconnaissanceTexte::ouvrirPdfPoppler) ouvrirPdfPoppler;
    decltype(&ReconnaissanceTexte::pdfVerrouille) pdfVerrouille;
    decltype(&ReconnaissanceTexte::echelleRendu) echelleRendu;
    decltype(&ReconnaissanceTexte::lirePDF) lirePDF;
    decltype(&ReconnaissanceTexte::lirePDFEnArrierePlan) lirePDFEnArrierePlan;
    decltype(&ReconnaissanceTexte::reconnaitreEnArrierePlan) reconnaitreEnArrierePlan;
};

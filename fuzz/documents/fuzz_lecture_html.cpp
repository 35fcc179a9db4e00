// Any bytes as a web page: the reader gives a text within the bounds of one document (or says it
// is too large), with no image placeholder left in it, never a crash or a hang.
#include "documents/ReconnaissanceTexte.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The rich-text engine needs fonts, hence a GUI application, without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const TexteDocument texte = ReconnaissanceTexte::lireHtml(octets);
    if (!texte && !texte.estTropGrand())
        __builtin_trap();
    if (texte && (texte->size() > kCaracteresMaxDocument || texte->contains(QChar::ObjectReplacementCharacter)))
        __builtin_trap();
    return 0;
}

// Any text given as a web address: an address or the user's error sentence, never a crash. An
// accepted address is accepted again unchanged, always starts with http:// or https://, and is
// one the open step (Qt's strict parser) accepts too.
#include "settings/AdresseWeb.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    AppError erreur;
    const auto adresse = normaliserAdresse(texte, &erreur);
    if (!adresse) {
        if (erreur.message.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (normaliserAdresse(*adresse) != adresse)
        __builtin_trap();
    if (!QUrl(*adresse, QUrl::StrictMode).isValid())
        __builtin_trap();
    const QString debut = adresse->left(8).toLower();
    if (!debut.startsWith(QLatin1String("http://")) && !debut.startsWith(QLatin1String("https://")))
        __builtin_trap();
    return 0;
}

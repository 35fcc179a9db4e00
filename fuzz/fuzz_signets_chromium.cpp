// Any bytes given as a Chromium bookmarks file: a list of sites or nothing, never a crash. Every
// site read has a non-empty name and an address the address rule accepts as it is, and the
// reader of the text finds what Qt's parser and the walk over its values find.
#include "SitesLus.h"
#include "settings/LecteurSignets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const auto sites = LecteurSignets::lireChromium(octets);
    verifierSitesLus(sites);
    QJsonParseError erreur{};
    const QJsonDocument document = QJsonDocument::fromJson(octets, &erreur);
    const bool lisible = erreur.error == QJsonParseError::NoError && !document.isNull();
    if (bool(sites) != lisible)
        __builtin_trap();
    if (lisible) {
        QList<Site> parQt;
        LecteurSignets::lireFavorisChromium(
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), parQt);
        if (parQt != *sites)
            __builtin_trap();
    }
    return 0;
}

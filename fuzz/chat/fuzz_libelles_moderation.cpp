// Any JSON object as a report, a connection ban and an account of the moderator console: each
// row is built without a crash, never empty for a ban, and free of control characters but tabs
// and line breaks.
#include "chat/MenusChat.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {
void verifier(const QString& ligne) {
    for (const QChar c : ligne) {
        const char16_t u = c.unicode();
        if (u < 0x09 || (u > 0x0d && u < 0x20))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!document.isObject())
        return 0;
    const QJsonObject objet = document.object();
    verifier(MenusChat::libelleSignalement(objet));
    verifier(MenusChat::libelleCompte(objet));
    const QString bannissement = MenusChat::libelleBannissement(objet);
    if (bannissement.isEmpty())
        __builtin_trap();
    verifier(bannissement);
    return 0;
}

// Any frame's "message" object as a room or private message: decoded or skipped, its texts
// within their caps, its one-line text free of line breaks and control characters.
#include "chat/DirectChat.h"
#include "chat/MessageChat.h"
#include "chat/TexteServeur.h"

#include <cstddef>
#include <cstdint>

namespace {
void verifier(const MessageChat& message) {
    if (message.texte.size() > TexteServeur::kMessage + 1 || message.pseudo.size() > TexteServeur::kPseudo + 1)
        __builtin_trap();
    for (const QChar c : message.texteUneLigne()) {
        const char16_t u = c.unicode();
        if ((u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029 || (u < 0x20 && u != u'\t'))
            __builtin_trap();
    }
    if (message.texteLigne().isEmpty() || message.texteParle().isEmpty())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto objet = DirectChat::decoderTrame(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (!objet)
        return 0;
    const QJsonObject message = objet->value(QLatin1String("message")).toObject();
    if (const auto salon = MessageChat::depuisSalon(message.isEmpty() ? *objet : message))
        verifier(*salon);
    if (const auto prive = MessageChat::depuisPrive(message.isEmpty() ? *objet : message))
        verifier(*prive);
    nomSalon(objet->value(QLatin1String("salon")).toString());
    return 0;
}

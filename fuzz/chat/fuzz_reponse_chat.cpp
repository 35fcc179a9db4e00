// Any body with any status as a chat server reply: the envelope is read and worded without a
// crash, every failure has a code and a sentence, and success needs "ok" true.
#include "chat/ServeurChat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille == 0)
        return 0;
    static const int statuts[] = {0, 200, 204, 302, 400, 401, 403, 404, 429, 500, 502};
    const int statut = statuts[donnees[0] % std::size(statuts)];
    const QByteArray corps(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1));
    const ReponseChat reponse =
        ServeurChat::lireReponse(statut, (donnees[0] & 0x80) ? std::nullopt : std::optional<QByteArray>(corps));
    const QString code = ServeurChat::codeErreur(reponse);
    if (code.isEmpty() && !reponse.json.value(QLatin1String("code")).isString())
        __builtin_trap();
    if (ServeurChat::succes(reponse) && reponse.json.value(QLatin1String("ok")) != QJsonValue(true))
        __builtin_trap();
    if (ServeurChat::texteErreur(reponse).isEmpty())
        __builtin_trap();
    ServeurChat::texteErreurPrive(code);
    ServeurChat::texteExclusion(ServeurChat::detailErreur(reponse), code);
    ServeurChat::texteDecision(code);
    return 0;
}

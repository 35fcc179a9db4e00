// Any bytes as a live-channel frame: an object or nothing, never a crash.
#include "chat/DirectChat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto objet = DirectChat::decoderTrame(QByteArray(reinterpret_cast<const char*>(donnees), qsizetype(taille)));
    if (objet)
        objet->value(QLatin1String("type")).toString();
    return 0;
}

// Any text as a server date: a valid instant or nothing, and a date read is written in every
// form the chat shows without a crash.
#include "chat/DatesChat.h"
#include "chat/ServeurChat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const auto date = ServeurChat::dateServeur(QJsonValue(texte));
    if (!date)
        return 0;
    if (!date->isValid() || texteDateLongue(*date).isEmpty() || texteDateMessage(*date).isEmpty())
        __builtin_trap();
    return 0;
}
